#pragma once
// Whole-file reads and atomic writes of files that hold state (configuration,
// indexes): a write goes to a temporary file in the same folder, is flushed to
// disk and then renamed over the target, so a reader sees the old file or the
// new one, never a part. Error codes are ZRK_Error codes.
#include <cstddef>
#include <cstdint>
#include <vector>

// Writes size bytes to path with the given mode (0600 for files that hold
// secrets). 1 on success; 0 with err set, the old file untouched and no
// temporary file left behind.
int ZRK_WriteFileAtomic(const char* path, const void* data, size_t size, uint32_t mode, uint32_t* err);

// Makes a rename into folder durable (fsync of the folder itself). 1 when
// the folder was synced; 0 when it could not be opened or synced (the rename
// stands, it may only be lost with a crash).
int ZRK_SyncFolder(const char* folder);

// Reads the whole regular file at path into out. A file larger than maxSize is
// refused with ZRK_ERR_TOO_LARGE before it is read; a folder in its place
// with EISDIR, a FIFO, socket or device with ZRK_ERR_NOT_REGULAR (without
// blocking). 1 on success; 0 with err.
int ZRK_ReadWholeFile(const char* path, uint64_t maxSize, std::vector<uint8_t>& out, uint32_t* err);
