#pragma once
// The times of one file, as every part of the system records them.
#include <cstdint>

// Absolute times (100-ns ticks since 1601 UTC) of a file, in this order.
struct tagZRK_FILE_DATE {
    uint64_t creationTime; // birth time, or the modification time where the file system has none
    uint64_t modificationTime;
    uint64_t lastAccessTime;
};
