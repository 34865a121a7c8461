#pragma once
// An open directory that file actions work below, reached without following
// symbolic links where the caller does not trust them.
//
// Every file action names its files by (directory, plain name) pairs on such
// handles, so that a link planted in a source tree or in the output folder
// after a scan can neither lead a move or delete out of the tree nor a copy
// out of the output folder.
//
// Ownership: the object owns its descriptor and closes it. Movable, not
// copyable. No lock: one thread uses a handle at a time (the descriptor
// itself may be shared read-only by workers while the owner keeps it open).
#include "ZRK_Fd.h"

#include <cstdint>

class ZRK_SafeDir
{
  public:
    ZRK_SafeDir() = default;
    ZRK_SafeDir(ZRK_SafeDir&& other) noexcept = default;
    ZRK_SafeDir& operator=(ZRK_SafeDir&& other) noexcept = default;

    // Opens the directory path. When path lies below trustedRoot (a whole
    // component prefix), the root is opened as the system resolves it and
    // every component after it without following a symbolic link; without a
    // matching root every component from "/" (or the working folder) is so.
    // "." and empty components are passed over; ".." is refused. 0 with
    // ZRK_ERR_UNSAFE_PATH when a component is a symbolic link.
    int Open(const char* path, const char* trustedRoot, uint32_t* err);
    // Opens the directory rel below base one component at a time, never
    // through a symbolic link; with create != 0 missing components are made
    // (mode 0777 less the umask). Components must be plain names.
    int OpenBelow(const ZRK_SafeDir& base, const char* rel, int create, uint32_t* err);
    // Opens the parent folder of path (see Open) and points name at the last
    // component inside path. 0 for a path without a plain last component.
    int OpenParent(const char* path, const char* trustedRoot, const char** name, uint32_t* err);

    int GetFd() const { return m_fd.Get(); }
    int IsOpen() const { return m_fd.IsOpen() ? 1 : 0; }
    void Close() { m_fd.Reset(); }

    // 1 for a name that stays inside its folder: not empty, no '/', not "."
    // or "..". Any other byte, newlines and shell characters included, is
    // an ordinary byte of a name.
    static int IsPlainName(const char* name);
    // The process umask, read once: umask() can only be read by setting it,
    // which is not safe while other threads create files.
    static uint32_t ProcessUmask();

  private:
    // Walks the components of rel below the descriptor dir (not closed here).
    int Walk(int dir, const char* rel, int create, uint32_t* err);

    ZRK_Fd m_fd;
};
