#pragma once
// Builds a size report's directory tree from a scan: the scanner hands it
// each directory with its files (WPQ_ScanSink); it files them under the
// directory's node, making the node (and any ancestor not seen yet, since
// the scanner's threads deliver directories in any order) on first sight.
// A directory's files are put in the command's order by the scanner thread
// that read them, before the lock; a sub-directory's entry waits beside its
// parent's node until Finish, which visits the directories only (not the
// files), a level at a time from the deepest, on one thread per core: each
// directory adds up its sub-directories (complete by then) and merges them,
// ordered, into its ordered files.
//
// Inputs are given in the scanner's order: a folder becomes an entry of the
// root under its full path, and single files are filed under their folder,
// which becomes a root entry under its full path. The batches of single
// files (a file or a run of files of one folder each) are appended as they
// come and the folder's list is put in order once, by Finish: a folder of
// half a million chosen files costs a sort, not a merge per file. A directory's own size
// (st_size) counts in its subtree's bytes, as du counts it, and so do the
// folders that could not be read.
//
// Threads: OnDirectory and OnScanError come from the scanner's threads; the
// entries of a batch are made in a page pool of the calling thread without
// the lock, which guards only the node table and the linking. AddInput
// before the scan, Finish after it, on the owner's thread.
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadSafety.h"
#include "base/WPQ_PathTable.h"
#include "scan/WPQ_ScanEntry.h"
#include "size/ZRK_SizeReport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class WPQ_SizeTreeBuilder : public WPQ_ScanSink
{
  public:
    // errors (may be empty) receives each failure of the walk, on the
    // scanner's threads.
    using ErrorFn = std::function<void(const char* path, uint32_t err, const char* what)>;

    // sortingMode orders every directory's entries (ZRK_SIZE_SORT_BY_*; any
    // other value leaves them in the order the walk met them).
    WPQ_SizeTreeBuilder(ZRK_SizeReport* report, uint32_t sortingMode, const ErrorFn& errors);
    WPQ_SizeTreeBuilder(const WPQ_SizeTreeBuilder&) = delete;
    WPQ_SizeTreeBuilder& operator=(const WPQ_SizeTreeBuilder&) = delete;

    // The scanner's input of the same index: a folder or a single file (of
    // which only the kind is kept).
    void AddInput(const char* path, int isFile);

    void OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count) override;
    void OnScanError(const char* path, uint32_t err, const char* what) override;

    // Adds up the subtrees (files, bytes) into the nodes and their entries,
    // puts the sub-directories in order among the files and sets the root's
    // totals. 0 when memory ran out during the scan (the tree then lacks
    // entries).
    int Finish();
    // Directories in the tree (the analysed folders included).
    uint32_t GetDirCount() const { return m_dirCount; }
    // Files and bytes filed so far (bytes without the folders' own sizes).
    uint32_t GetFileCount() const { return m_files.load(); }
    uint64_t GetFileSpace() const { return m_space.load(); }
    int IsOutOfMemory() const { return m_outOfMemory.load(); }

  private:
    struct Input {
        std::string path;
        int isFile;
    };
    // A directory of the tree while it is built: the tree holds its files in
    // order; its sub-directories' entries wait here until Finish.
    struct Node {
        ZRK_SizeTree* tree = nullptr;
        tagZRK_SIZE_LIST_ITEM* entry = nullptr; // the node's entry in its parent (null for the root)
        tagZRK_SIZE_LIST_ITEM* firstDir = nullptr;
        tagZRK_SIZE_LIST_ITEM* lastDir = nullptr;
        uint32_t dirCount = 0;
        uint32_t depth = 0;     // 1 for the analysed folders, 0 for the root
        uint64_t fileSpace = 0; // bytes of the files directly in it
        bool unsorted = false;  // single files appended, to be put in order by Finish
    };
    ZRK_MemPool1* ThreadPool();
    // A copy of an entry (its name too) cut from pool; null when no memory.
    static tagZRK_SIZE_LIST_ITEM* CopyEntry(const tagZRK_SIZE_LIST_ITEM& from, ZRK_MemPool1* pool);
    Node* FindOrMake(std::string_view path, const Input& input, ZRK_MemPool1* pool) ZRK_REQUIRES(m_lock);
    const Input* InputOf(const char* path) const;
    // The node's totals from its files and its sub-directories (complete by
    // then), which it puts among its files in order (its files first, when
    // they came unordered). Changes only the node,
    // its entry and its sub-directories' entries: the nodes of one level
    // may be completed at once.
    void Complete(Node& node);
    // Completes levels[d] for every depth d, deepest first.
    void CompleteLevels(std::vector<std::vector<Node*>>& levels);

    ZRK_SizeReport* m_report;
    const uint32_t m_sortingMode;
    ErrorFn m_errors;
    // The scanner's inputs by index, fixed once the scan runs: a folder's
    // place in m_folders, or kFileInput for a single file, of which only the
    // kind is kept (a selection of a million files is a number each).
    enum : uint32_t { kFileInput = 0xFFFFFFFF };
    std::vector<uint32_t> m_inputs;
    std::vector<Input> m_folders;
    const Input m_fileInput{std::string(), 1};
    const uint64_t m_generation; // tells this builder's thread pools from another's
    ZRK_StdMutex m_lock;
    WPQ_PathTable<Node> m_nodes ZRK_GUARDED_BY(m_lock); // every directory below the root, by full path
    Node m_root ZRK_GUARDED_BY(m_lock); // the report's root: the analysed folders are its sub-directories
    std::atomic<uint32_t> m_files{0};
    std::atomic<uint64_t> m_space{0};
    std::atomic<int> m_outOfMemory{0};
    uint32_t m_dirCount = 0;
};
