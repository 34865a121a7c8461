#pragma once
// The read-only view of one file that search rules evaluate.
//
// The scanner fills one view per file from what it already holds (the
// directory it is reading, the name from the directory entry, the fstatat or
// statx result) and hands it to ZRK_SearchRuleList::DoProcess. Nothing here is
// copied or owned: every pointer must stay valid for the duration of the call.
// Ask the rule list which parts it reads (GetFileInfoFlags) and fill only
// those; the others may be left zero or null.
//
// Content is never read by the scanner for the rules: a content rule opens the
// file itself, relative to dirFd when it is open (-1 otherwise, then through
// dirPath + "/" + name), without following a symbolic link and without
// changing the access time where the system allows it.
#include <cstdint>
#include <sys/types.h>

// What a rule reads from a view (ZRK_SearchRule::GetFileInfoFlags).
enum : uint32_t {
    WPQ_FILE_INFO_NAME = 0x1,
    WPQ_FILE_INFO_PATH = 0x2,
    WPQ_FILE_INFO_SIZE = 0x4,
    WPQ_FILE_INFO_ALLOCATED = 0x8,
    WPQ_FILE_INFO_ACCESS_TIME = 0x10,
    WPQ_FILE_INFO_CREATION_TIME = 0x20, // birth time: ask statx for it
    WPQ_FILE_INFO_MODIFICATION_TIME = 0x40,
    WPQ_FILE_INFO_ATTRIBUTES = 0x80,
    WPQ_FILE_INFO_OWNER = 0x100,
    WPQ_FILE_INFO_CONTENT = 0x200,
    WPQ_FILE_INFO_CATEGORY = 0x400,
};

struct WPQ_FileView {
    const char* name = "";      // the entry's name (bytes, no '/')
    uint32_t nameLength = 0;    // strlen(name)
    const char* dirPath = "";   // the directory holding the entry, without a trailing '/' ("" for "/")
    uint32_t dirPathLength = 0; // strlen(dirPath)
    int dirFd = -1;             // an open descriptor of that directory, or -1
    uint64_t size = 0;          // bytes
    uint64_t allocated = 0;     // bytes on disk (st_blocks * 512)
    uint64_t accessTime = 0;    // 100-ns ticks since 1601 UTC (ZRK_Time)
    uint64_t creationTime = 0;
    uint64_t modificationTime = 0;
    uint32_t attributes = 0; // ZRK_ATTR_* bits (ZRK_FileAttributes.h)
    uid_t uid = 0;
    const char* owner = nullptr;    // the owner's name when the scanner has it; else resolved from uid
    const char* category = nullptr; // the category the plug-in gave the file, when classified
};

// Fills name and nameLength, dirPath and dirPathLength from texts (a helper for
// callers that hold plain texts; the scanner sets the fields directly).
void WPQ_SetFileViewPath(WPQ_FileView* view, const char* dirPath, const char* name);
