#pragma once
// One directory of a disk-space analysis: its entries (files and
// sub-directories) and the totals of everything below it.
//
// Memory budget: an entry is 64 bytes plus its name, both cut from the
// report's page pools; a directory adds one node (about 120 bytes). A tree of
// 500,000 files thus needs some 40 MB, names included.
//
// Ownership: nodes other than the report's root live in the report's pools
// and are never destroyed one by one (their members need no destructor); the
// pools go with the report. DeleteItem unlinks an entry; its memory returns
// with the report.
//
// Names: the root's entries are the analysed folders under their full paths
// (a folder input, or the folder of file inputs); deeper entries carry their
// own name only. Names are bytes, compared byte for byte.
//
// Threads: the tree is built by the size manager's scan and read only once
// the scan has ended; then one thread at a time.
#include "ZRK_Object.h"
#include "report/WPQ_FileRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class ZRK_SizeTree;

// One entry of a directory.
struct tagZRK_SIZE_LIST_ITEM {
    tagZRK_SIZE_LIST_ITEM* next; // next entry of the same directory, null at the end
    ZRK_SizeTree* subtree;       // the node of a directory entry; null for a file
    char* name;                  // in the report's pool
    uint64_t size;               // bytes of the file, or of the whole directory
    tagZRK_FILE_DATE fileDate;   // of the file or of the directory itself
    uint32_t uid;
    uint32_t attributes; // ZRK_ATTR_* bits
};
static_assert(sizeof(tagZRK_SIZE_LIST_ITEM) == 64, "a size-tree entry keeps its 64-byte budget");

// The entry list of a node.
struct tagZRK_SIZE_LIST {
    tagZRK_SIZE_LIST_ITEM* first;
    tagZRK_SIZE_LIST_ITEM* last;
    uint32_t count;
};

// Orders of SortItems: the mode picks the key, order 1 reverses it. Ties
// always go by name.
enum : uint32_t {
    ZRK_SIZE_SORT_BY_SIZE = 0,  // largest first
    ZRK_SIZE_SORT_BY_FILES = 1, // most files first (a file counts 1)
    ZRK_SIZE_SORT_BY_NAME = 2,  // byte order of the names
};

class ZRK_SizeTree : public ZRK_Object
{
  public:
    ZRK_SizeTree() = default;
    // Member-wise: the copy shares the source's entries (for a look at the
    // totals; never change the tree through a copy).
    ZRK_SizeTree(const ZRK_SizeTree&) = default;
    ZRK_SizeTree& operator=(const ZRK_SizeTree&) = default;
    ~ZRK_SizeTree() override = default;

    tagZRK_SIZE_LIST* GetItemList() { return &m_items; }
    const tagZRK_SIZE_LIST* GetItemList() const { return &m_items; }
    // The first entry whose name equals name byte for byte: 1 and *entry, or
    // 0 (entry untouched).
    int GetItem(const char* name, tagZRK_SIZE_LIST_ITEM** entry) const;
    // Appends an entry the caller made (in the report's pool).
    void LinkItem(tagZRK_SIZE_LIST_ITEM* entry);
    // Appends a chain of count entries from first to last.
    void LinkItems(tagZRK_SIZE_LIST_ITEM* first, tagZRK_SIZE_LIST_ITEM* last, uint32_t count);

    uint32_t GetActionCount() const { return m_actionCount; }
    void SetActionCount(uint32_t n) { m_actionCount = n; }
    // Adds 1 to the action count of this node and of every ancestor.
    void AddActionCount();
    // Files directly in this directory.
    uint32_t GetFileCount() const { return m_fileCount; }
    void SetFileCount(uint32_t n) { m_fileCount = n; }
    // Files and bytes of the whole subtree (the directories' own sizes
    // included in the bytes, as du counts them).
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint32_t n) { m_totalFiles = n; }
    void AddTotalFiles() { ++m_totalFiles; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t n) { m_totalSpace = n; }
    void AddTotalSpace(uint64_t n) { m_totalSpace += n; }
    uint32_t GetFilterItems() const { return m_filterItems; }
    void SetFilterItems(uint32_t n) { m_filterItems = n; }
    void AddFilterItems(uint32_t n) { m_filterItems += n; }
    uint32_t GetFilterFiles() const { return m_filterFiles; }
    void SetFilterFiles(uint32_t n) { m_filterFiles = n; }
    void AddFilterFiles(uint32_t n) { m_filterFiles += n; }
    uint64_t GetFilterSpace() const { return m_filterSpace; }
    void SetFilterSpace(uint64_t n) { m_filterSpace = n; }
    void AddFilterSpace(uint64_t n) { m_filterSpace += n; }
    // The directory's own size (st_size of the folder itself).
    uint64_t GetOwnSize() const { return m_ownSize; }
    void SetOwnSize(uint64_t n) { m_ownSize = n; }

    // The name is borrowed: the node's entry in its parent holds it.
    const char* GetName() const { return m_name ? m_name : ""; }
    void SetName(const char* name) { m_name = name; }
    uint32_t GetTreeId() const { return m_treeId; }
    void SetTreeId(uint32_t id) { m_treeId = id; }
    ZRK_SizeTree* GetParentTree() const { return m_parent; }
    void SetParentTree(ZRK_SizeTree* parent) { m_parent = parent; }
    int IsRootTree() const { return m_parent == nullptr ? 1 : 0; }
    uint32_t GetScanUpdateId() const { return m_scanUpdateId; }
    void SetScanUpdateId(uint32_t id) { m_scanUpdateId = id; }
    // 1 when the directory could not be read whole (its entries may be missing).
    int HasErrors() const { return m_errors; }
    void SetErrors(int value) { m_errors = value; }

    // Entries at every depth below this node: its entries plus, for every
    // directory entry, those of its subtree.
    uint32_t CalcTotalItems() const;

    // The node's full path: "" for the root, the analysed folder for a node
    // under the root, deeper nodes joined with "/". length (may be null)
    // receives its length. 0 when it does not fit size bytes (never cut).
    int BuildFullName(char* buffer, uint32_t size, uint32_t* length) const;
    // The same path whole, whatever its length.
    std::string FullPath() const;
    // The tree ids from below the root down to this node joined with "/"
    // ("3/17/42"; "" for the root). 0 when it does not fit.
    int BuildFullId(char* buffer, uint32_t size, uint32_t* length) const;
    // The node of tree id id in this subtree (this node included): 1 and
    // *out, or 0.
    int GetDirectoryById(uint32_t id, ZRK_SizeTree** out);
    // The node of a full path, looked up from this node (the root: the
    // analysed folders by their paths, then one name per level). 1 and *out,
    // or 0.
    int GetDirectory(const char* path, ZRK_SizeTree** out);
    // Unlinks the first entry called name and lowers this node's totals (and
    // its file count for a file) by what the entry held; its ancestors are
    // the caller's to lower. 0 when there is no such entry.
    int DeleteItem(const char* name);
    // Unlinks, in one pass, every entry for which drop is true, and lowers
    // this node's totals (and file count for files) by what they held; the
    // ancestors are the caller's to lower. The entries removed; files and
    // space (may be null) receive what they held.
    uint32_t RemoveItems(const std::function<bool(const tagZRK_SIZE_LIST_ITEM*)>& drop, uint32_t* files,
                         uint64_t* space);
    // Orders the entry list (ZRK_SIZE_SORT_BY_*; order 1 reverses). 0 for an
    // unknown mode or when no memory (the order is then unchanged).
    int SortItems(uint32_t mode, int order);
    // The same, and entries receives the entries in their new order (empty
    // on 0). A list already in that order is left as it is.
    int SortItems(uint32_t mode, int order, std::vector<tagZRK_SIZE_LIST_ITEM*>* entries);
    // Whether entry a comes before entry b in mode (order 0 of SortItems):
    // the one order of a directory's entries. A directory entry counts its
    // subtree's files, so its totals must be complete.
    static bool EntryBefore(const tagZRK_SIZE_LIST_ITEM* a, const tagZRK_SIZE_LIST_ITEM* b, uint32_t mode);
    // An entry with the leading part of its key in the order of a mode (see
    // SortChain); a buffer of them is the callers'.
    struct SortKey {
        uint64_t key;
        tagZRK_SIZE_LIST_ITEM* entry;
    };
    // Puts count entries into the order of mode; *first and *last name the
    // chain before and after. scratch is the caller's buffer (reused, so a
    // thread that sorts many chains allocates once). 0 for an unknown mode or
    // when no memory: the chain is left as it was.
    static int SortChain(tagZRK_SIZE_LIST_ITEM** first, tagZRK_SIZE_LIST_ITEM** last, uint32_t count, uint32_t mode,
                         std::vector<SortKey>* scratch);
    // Adds a chain of count entries that is in the order of mode to the entry
    // list, which is in that order too (or empty): the list stays in order,
    // in one pass. An unknown mode appends the chain.
    void MergeItems(tagZRK_SIZE_LIST_ITEM* first, tagZRK_SIZE_LIST_ITEM* last, uint32_t count, uint32_t mode);

    // The file count an entry stands for: the subtree's total for a
    // directory, 1 for a file.
    static uint32_t GetEntryFiles(const tagZRK_SIZE_LIST_ITEM* entry);

    // The files of this node and every node below it, counted per owner.
    struct OwnerTotals {
        uint32_t files = 0;
        uint64_t space = 0;
    };
    std::unordered_map<uint32_t, OwnerTotals> SumOwners();

  private:
    // Takes e (whose predecessor is previous, null at the head) out of the
    // list and its files and bytes out of the totals.
    void Unlink(tagZRK_SIZE_LIST_ITEM* previous, tagZRK_SIZE_LIST_ITEM* e);

    tagZRK_SIZE_LIST m_items{};
    uint32_t m_actionCount = 0;
    uint32_t m_fileCount = 0;
    uint32_t m_totalFiles = 0;
    uint32_t m_filterItems = 0;
    uint64_t m_totalSpace = 0;
    uint64_t m_filterSpace = 0;
    uint32_t m_filterFiles = 0;
    uint32_t m_treeId = 0;
    const char* m_name = nullptr;
    ZRK_SizeTree* m_parent = nullptr;
    uint64_t m_ownSize = 0;
    uint32_t m_scanUpdateId = 0;
    int m_errors = 0;
};
