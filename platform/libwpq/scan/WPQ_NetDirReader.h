#pragma once
// The share side of the directory scanner: lists one folder of a share
// ("//host[:port]/share/path") through SMB and turns what the server reports
// into the scanner's records, as the local walk turns statx results.
//
// What the records hold: the server's attribute bits (read-only, hidden,
// system, archive, sparse, reparse point, compressed: the same bits the
// system uses), the sizes, the creation time where the server keeps one
// (else the older of change and modification time, as locally), the
// modification and last access times; the owner is not known (the server's
// accounts are not this system's): WPQ_UNKNOWN_UID; hard links 1; the size on
// disk is the size in 512-byte blocks. A listing comes with a signature of
// its contents (names, sizes, attributes and modification times, in any
// order), by which the scanner tells a folder that repeats one of its
// ancestors: servers follow their own links, so a link to a folder above
// lists that folder again (an ancestor always holds the entry that leads
// down, so no other folder below it lists the same).
//
// One reader per worker thread (it holds that worker's SMB client, made on
// first use, with the logins of WPQ_SmbLogins). Not copyable.
#include "scan/WPQ_ScanEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WPQ_SmbClient;

class WPQ_NetDirReader
{
  public:
    // A folder's contents; names point into names, valid until the next call.
    struct Listing {
        std::vector<char> names;
        std::vector<WPQ_ScanEntry> files;
        std::vector<uint32_t> dirOffsets; // offsets into names
        uint64_t signature = 0;           // of the whole listing
    };

    explicit WPQ_NetDirReader(uint32_t timeoutMs);
    ~WPQ_NetDirReader();
    WPQ_NetDirReader(const WPQ_NetDirReader&) = delete;
    WPQ_NetDirReader& operator=(const WPQ_NetDirReader&) = delete;

    // What an input path names: a folder (*isDir) or one file (*file filled,
    // its name in *name). 0 with err (ZRK_ERR_INVALID_ARG for a path that
    // names no share).
    int StatInput(const char* path, bool* isDir, WPQ_ScanEntry* file, std::string* name, uint32_t* err);
    // Lists the folder path into listing. 0 with err.
    int ReadDir(const char* path, Listing* listing, uint32_t* err);

  private:
    WPQ_SmbClient* Client();

    uint32_t m_timeout;
    std::unique_ptr<WPQ_SmbClient> m_client;
};
