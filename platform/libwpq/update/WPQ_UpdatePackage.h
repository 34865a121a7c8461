#pragma once
// Where a program keeps an update package it downloaded, and the removal of
// one after an installation ("-update PATH" of the GUI programs). The update
// check only informs (see WPQ_UpdateManager): packages come from the system's
// package repository, so a program downloads none today; the one folder a
// package may lie in is "updates" in the data folder (WPQ_Paths), and
// nothing outside it is ever removed on a command line's word.
//
// Thread-safe (the file system only).
#include <cstddef>
#include <cstdint>

class WPQ_UpdatePackage
{
  public:
    // The folder's path; 0 when it cannot be named.
    static int GetFolder(char* buffer, size_t size);
    // Removes path when it names a regular file directly inside the folder
    // (the folders on the way may be links, the file itself may not). 1 when
    // removed. 0 with err: ZRK_ERR_UNSAFE_PATH for a path elsewhere,
    // ZRK_ERR_IS_SYMLINK or ZRK_ERR_NOT_REGULAR for no plain file, else the
    // system's code (ENOENT for a file that is not there).
    static int Remove(const char* path, uint32_t* err);
};
