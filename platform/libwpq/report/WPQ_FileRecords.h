#pragma once
// Records of one file as the scanner, the classifier and the reports see it.
//
// tagWPQ_FILE_EX is the entry of one file in a classification report. A report
// of millions of files keeps millions of them in memory next to other reports,
// so its size is a budget, checked below: 56 bytes on a 64-bit build. It holds
// no texts of its own: its directory is a path id interned once per report
// (WPQ_PathHash), its owner a user id of the report's user list, and its name
// points at the bytes stored right behind the entry in the same pool block.
#include "ZRK_FileDate.h"

#include <cstdint>

enum : uint32_t {
    WPQ_FULL_NAME_SIZE = 4096,
    WPQ_FILE_NAME_SIZE = 1024,
    WPQ_FILE_EXT_SIZE = 64,
    WPQ_SIGNATURE_SIZE = 260,
};

// Description of one file in a file task.
struct tagWPQ_FILE_INFO {
    char fullName[WPQ_FULL_NAME_SIZE];
    char fileName[WPQ_FILE_NAME_SIZE];
    char dirName[WPQ_FULL_NAME_SIZE];
    char fileExt[WPQ_FILE_EXT_SIZE];
    unsigned char signature[WPQ_SIGNATURE_SIZE];
    uint32_t sigLength;
    uint32_t flags; // the engine's own marks; cleared by the resets
    uint64_t size;
    tagZRK_FILE_DATE fileDate;
};

// Entry of one file in a classification report.
struct tagWPQ_FILE_EX {
    const char* fileName; // name without directory; owned by the report's pool
    uint32_t dirId;       // path id in the report's WPQ_PathHash
    uint32_t userId;      // item id in the report's user list; 0: no owner
    uint32_t attributes;
    uint32_t filtered; // not 0 when the entry passes the filter applied to the report
    uint64_t size;
    tagZRK_FILE_DATE fileDate;
};

static_assert(sizeof(tagZRK_FILE_DATE) == 24, "file times are three 64-bit values");
static_assert(sizeof(tagWPQ_FILE_EX) == 56, "the report file entry keeps its 56-byte budget");
