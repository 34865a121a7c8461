#pragma once
// One scanned directory copied out of the scanner's buffers, so that a
// processing thread can classify it while the scanner walks on.
//
// Memory budget: the entries (64 bytes each) and their names, packed; the
// buffers are kept when the batch is reused, so a run allocates only while
// its largest directories grow them. At most the queue's capacity of batches
// exists at a time (WPQ_DirBatchQueue).
#include "scan/WPQ_ScanEntry.h"

#include "ZRK_Fd.h"

#include <string>
#include <vector>

class WPQ_DirBatch
{
  public:
    WPQ_DirBatch() { m_dir.fd = -1; }
    WPQ_DirBatch(const WPQ_DirBatch&) = delete;
    WPQ_DirBatch& operator=(const WPQ_DirBatch&) = delete;

    // Copies the directory and its entries. keepDir: also keep the open
    // directory (a duplicate descriptor) for rules that read file contents;
    // without it, or when it cannot be duplicated, Dir().fd is -1.
    // 0 when memory runs out (the batch is then empty).
    int Assign(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count, bool keepDir);
    // Closes the kept directory and forgets the entries (buffers stay).
    void Clear();

    // The copy: its pointers refer to this batch and to the scanner's input
    // paths (which live as long as the run).
    const WPQ_ScanDir& Dir() const { return m_dir; }
    const WPQ_ScanEntry* Entries() const { return m_entries.data(); }
    uint32_t Count() const { return uint32_t(m_entries.size()); }

  private:
    WPQ_ScanDir m_dir{}; // its fd is m_dirFd's
    ZRK_Fd m_dirFd;
    std::string m_path;
    std::vector<WPQ_ScanEntry> m_entries;
    std::vector<char> m_names;
};
