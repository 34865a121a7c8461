#pragma once
// One file as the category classifier sees it, whether it comes from a
// report entry or from a live file task. Pointers are borrowed for one call.
#include "report/WPQ_FileRecords.h"

#include <cstdint>

struct WPQ_CategoryFile {
    const char* name = "";      // file name
    const char* dirPath = "";   // its directory
    const char* root = nullptr; // the input it was found under, when known
    uint64_t size = 0;
    tagZRK_FILE_DATE fileDate{};
    uint32_t attributes = 0;
    const char* owner = nullptr;     // owner name, when known
    const char* className = nullptr; // results class of the plug-in, when known
    const char* groupName = nullptr; // top-level results group, when known
};
