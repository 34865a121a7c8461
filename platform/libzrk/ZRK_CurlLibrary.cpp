/*
 * Loads libcurl at run time, binds the functions the program calls into a table and runs the
 * library's global start-up. All the work is done in the constructor of LoadedCurl, which Get
 * hands to ZRK_SharedLibrary::Once; the ok flag tells whether the table may be used.
 */
#include "ZRK_CurlLibrary.h"

#include "ZRK_Report.h"
#include "ZRK_SharedLibrary.h"

namespace
{

struct LoadedCurl {
    ZRK_CurlLibrary::Api api{};
    bool ok = false;

    LoadedCurl()
    {
        ZRK_SharedLibrary library("libcurl.so.4");
        // Kept out of the table because only this constructor calls it.
        decltype(&curl_global_init) globalInit = nullptr;
        // The chain stops at the first function that is missing, which leaves the later table
        // entries null; one missing name therefore makes the whole library count as unavailable.
        ok = library.Bind("curl_global_init", &globalInit) && library.Bind("curl_easy_init", &api.easyInit) &&
             library.Bind("curl_easy_setopt", &api.easySetopt) && library.Bind("curl_easy_perform", &api.easyPerform) &&
             library.Bind("curl_easy_cleanup", &api.easyCleanup) &&
             library.Bind("curl_easy_strerror", &api.easyStrerror) &&
             library.Bind("curl_slist_append", &api.slistAppend) &&
             library.Bind("curl_slist_free_all", &api.slistFreeAll) && library.Bind("curl_mime_init", &api.mimeInit) &&
             library.Bind("curl_mime_addpart", &api.mimeAddpart) && library.Bind("curl_mime_data", &api.mimeData) &&
             library.Bind("curl_mime_type", &api.mimeType) && library.Bind("curl_mime_encoder", &api.mimeEncoder) &&
             library.Bind("curl_mime_filedata", &api.mimeFiledata) &&
             library.Bind("curl_mime_filename", &api.mimeFilename) && library.Bind("curl_mime_free", &api.mimeFree);
        if (!ok) {
            library.ReportFailure("ZRK_CurlLibrary");
            return;
        }
        // libcurl's global start-up is not for several threads at once: it
        // runs here, inside the one-time construction.
        CURLcode code = globalInit(CURL_GLOBAL_DEFAULT);
        // The table is complete by now, so easyStrerror can already word the error.
        if (code != CURLE_OK) {
            ok = false;
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_CurlLibrary: libcurl start-up failed (%s)",
                                                      api.easyStrerror(code));
        }
    }
};

} // namespace

const ZRK_CurlLibrary::Api* ZRK_CurlLibrary::Get(uint32_t* err)
{
    return ZRK_SharedLibrary::Once<LoadedCurl>(err);
}
