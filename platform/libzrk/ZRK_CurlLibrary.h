#pragma once
// libcurl, loaded when the process first sends mail or reads the release
// information (ZRK_SharedLibrary says why it is not linked).
//
// Threads: Get may be called from any thread; the first call loads the
// library and runs its global start-up, other callers meanwhile wait. The
// table it returns never changes afterwards.
#include <cstdint>
#include <curl/curl.h>

class ZRK_CurlLibrary
{
  public:
    // The functions of libcurl the system calls, under their own types
    // (curl_easy_setopt without the type checks of its header's macro: the
    // callers pass long, pointer and function values as libcurl documents).
    struct Api {
        decltype(&curl_easy_init) easyInit;
        decltype(&curl_easy_setopt) easySetopt;
        decltype(&curl_easy_perform) easyPerform;
        decltype(&curl_easy_cleanup) easyCleanup;
        decltype(&curl_easy_strerror) easyStrerror;
        decltype(&curl_slist_append) slistAppend;
        decltype(&curl_slist_free_all) slistFreeAll;
        decltype(&curl_mime_init) mimeInit;
        decltype(&curl_mime_addpart) mimeAddpart;
        decltype(&curl_mime_data) mimeData;
        decltype(&curl_mime_type) mimeType;
        decltype(&curl_mime_encoder) mimeEncoder;
        decltype(&curl_mime_filedata) mimeFiledata;
        decltype(&curl_mime_filename) mimeFilename;
        decltype(&curl_mime_free) mimeFree;
    };

    // The bound functions, after curl_global_init; null with err
    // ZRK_ERR_NOT_SUPPORTED when the library, one of its functions or its
    // start-up fails (the reason goes to the report function once).
    static const Api* Get(uint32_t* err);
};
