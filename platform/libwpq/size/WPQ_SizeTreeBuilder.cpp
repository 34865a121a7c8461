#include "size/WPQ_SizeTreeBuilder.h"

#include "ZRK_FileAttributes.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"

#include "scan/WPQ_ScanPilot.h"

#include <algorithm>
#include <barrier>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace
{

std::atomic<uint64_t> g_generations{0};

// The page pool a scanner thread fills for one builder.
struct ThreadSlot {
    uint64_t generation = 0;
    ZRK_MemPool1* pool = nullptr;
};
thread_local ThreadSlot t_slot;

} // namespace

WPQ_SizeTreeBuilder::WPQ_SizeTreeBuilder(ZRK_SizeReport* report, uint32_t sortingMode, const ErrorFn& errors)
    : m_report(report), m_sortingMode(sortingMode), m_errors(errors), m_generation(++g_generations)
{
    m_root.tree = report->GetSizeTree();
}

void WPQ_SizeTreeBuilder::AddInput(const char* path, int isFile)
{
    // A file's batches name its folder: its own path is never looked at.
    if (isFile) {
        m_inputs.push_back(kFileInput);
        return;
    }
    m_inputs.push_back(uint32_t(m_folders.size()));
    m_folders.push_back({ZRK_TrimTrailingSlashes(path), 0});
}

tagZRK_SIZE_LIST_ITEM* WPQ_SizeTreeBuilder::CopyEntry(const tagZRK_SIZE_LIST_ITEM& from, ZRK_MemPool1* pool)
{
    auto* item = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
    char* name = item ? ZRK_SizeReport::CopyName(pool, from.name, uint32_t(strlen(from.name))) : nullptr;
    if (!item || !name) return nullptr;
    *item = from;
    item->next = nullptr;
    item->name = name;
    return item;
}

ZRK_MemPool1* WPQ_SizeTreeBuilder::ThreadPool()
{
    if (t_slot.generation != m_generation) {
        ZRK_StdLock lock(m_lock);
        t_slot.pool = m_report->NewPool();
        t_slot.generation = m_generation;
    }
    return t_slot.pool;
}

// The node of path, made with every missing ancestor up to its input. The
// root's entries carry full paths; any deeper node its last name. A new
// node's entry waits beside its parent's node until Finish.
WPQ_SizeTreeBuilder::Node* WPQ_SizeTreeBuilder::FindOrMake(std::string_view path, const Input& input,
                                                           ZRK_MemPool1* pool)
{
    if (Node* found = m_nodes.Find(path)) return found;
    Node* up = &m_root;
    std::string_view name = path;
    if (!input.isFile && path != input.path) {
        size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || path.size() <= input.path.size()) return nullptr;
        up = FindOrMake(slash == 0 ? std::string_view("/") : path.substr(0, slash), input, pool);
        if (!up) return nullptr;
        name = path.substr(slash + 1);
    }
    auto* entry = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
    ZRK_SizeTree* tree = m_report->NewNode(pool);
    char* copy = ZRK_SizeReport::CopyName(pool, name.data(), uint32_t(name.size()));
    if (!entry || !tree || !copy) {
        m_outOfMemory = 1;
        return nullptr;
    }
    *entry = tagZRK_SIZE_LIST_ITEM{};
    entry->name = copy;
    entry->subtree = tree;
    entry->attributes = ZRK_ATTR_DIRECTORY;
    tree->SetName(copy);
    tree->SetParentTree(up->tree);
    try {
        Node* node = m_nodes.FindOrAdd(path);
        node->tree = tree;
        node->entry = entry;
        node->depth = up->depth + 1;
        if (up->lastDir)
            up->lastDir->next = entry;
        else
            up->firstDir = entry;
        up->lastDir = entry;
        ++up->dirCount;
        return node;
    } catch (const std::bad_alloc&) {
        m_outOfMemory = 1;
        return nullptr;
    }
}

void WPQ_SizeTreeBuilder::OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
{
    if (dir.inputIndex >= m_inputs.size()) return;
    const Input& input = m_inputs[dir.inputIndex] == kFileInput ? m_fileInput : m_folders[m_inputs[dir.inputIndex]];
    ZRK_MemPool1* pool = ThreadPool();
    if (!pool) {
        m_outOfMemory = 1;
        return;
    }
    // The entries are put in order first and then cut from the pool in that
    // order, so that a walk of a folder's list (a view of it) reads its
    // memory from start to end; all before the lock is taken: only the
    // linking is shared.
    thread_local std::vector<tagZRK_SIZE_LIST_ITEM> staged;
    thread_local std::vector<ZRK_SizeTree::SortKey> scratch;
    try {
        staged.clear();
        staged.reserve(count);
    } catch (const std::bad_alloc&) {
        m_outOfMemory = 1;
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const WPQ_ScanEntry& e = entries[i];
        staged.push_back({nullptr, nullptr, const_cast<char*>(e.name), e.size, e.fileDate, e.uid, e.attributes});
    }
    tagZRK_SIZE_LIST_ITEM* order = staged.empty() ? nullptr : &staged.front();
    tagZRK_SIZE_LIST_ITEM* orderLast = staged.empty() ? nullptr : &staged.back();
    for (size_t i = 0; i + 1 < staged.size(); ++i)
        staged[i].next = &staged[i + 1];
    if (count > 1) ZRK_SizeTree::SortChain(&order, &orderLast, count, m_sortingMode, &scratch);
    tagZRK_SIZE_LIST_ITEM* first = nullptr;
    tagZRK_SIZE_LIST_ITEM* last = nullptr;
    uint32_t made = 0;
    uint64_t space = 0;
    for (const tagZRK_SIZE_LIST_ITEM* s = order; s; s = s->next) {
        tagZRK_SIZE_LIST_ITEM* item = CopyEntry(*s, pool);
        if (!item) {
            m_outOfMemory = 1;
            break;
        }
        if (last)
            last->next = item;
        else
            first = item;
        last = item;
        ++made;
        space += s->size;
    }

    ZRK_StdLock lock(m_lock);
    Node* node = FindOrMake(std::string_view(dir.path, dir.pathLength), input, pool);
    if (!node) return;
    if (input.isFile) {
        // Batches of single files of one folder (one a file, or a run of
        // them) may be many: appended now, ordered once by Finish.
        node->tree->LinkItems(first, last, made);
        node->unsorted = node->unsorted || made > 0;
    } else {
        node->tree->MergeItems(first, last, made, m_sortingMode);
    }
    node->tree->SetFileCount(node->tree->GetFileCount() + made);
    node->fileSpace += space;
    if (!input.isFile) {
        // A folder's own size, as du counts it; the folder of single-file
        // inputs was not analysed itself.
        node->tree->SetOwnSize(dir.size);
        node->entry->fileDate = dir.dirDate;
        node->entry->uid = dir.uid;
        node->entry->attributes = dir.attributes | ZRK_ATTR_DIRECTORY;
    }
    m_files.fetch_add(made);
    m_space.fetch_add(space);
}
// The input that holds path (the longest folder input that is path or lies
// above it), or null.
const WPQ_SizeTreeBuilder::Input* WPQ_SizeTreeBuilder::InputOf(const char* path) const
{
    const Input* best = nullptr;
    size_t length = strlen(path);
    for (const Input& in : m_folders) {
        size_t n = in.path.size();
        if (n > length || in.path.compare(0, n, path, n) != 0) continue;
        if ((n == length || path[n] == '/' || in.path == "/") && (!best || n > best->path.size())) best = &in;
    }
    return best;
}

void WPQ_SizeTreeBuilder::OnScanError(const char* path, uint32_t err, const char* what)
{
    if (m_errors) m_errors(path, err, what);
    // A folder that could not be read still holds its own size and shows in
    // the tree, marked as incomplete.
    struct stat st;
    const Input* input = path ? InputOf(path) : nullptr;
    if (!input || lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return;
    ZRK_MemPool1* pool = ThreadPool();
    if (!pool) return;
    ZRK_StdLock lock(m_lock);
    Node* node = FindOrMake(ZRK_TrimTrailingSlashes(path), *input, pool);
    if (!node) return;
    node->tree->SetErrors(1);
    if (!node->tree->GetOwnSize()) node->tree->SetOwnSize(uint64_t(st.st_size));
}

void WPQ_SizeTreeBuilder::Complete(Node& node)
{
    ZRK_SizeTree* tree = node.tree;
    if (node.unsorted) {
        // A failed sort (no memory) leaves the files in the order they came.
        thread_local std::vector<ZRK_SizeTree::SortKey> files;
        tagZRK_SIZE_LIST* items = tree->GetItemList();
        ZRK_SizeTree::SortChain(&items->first, &items->last, items->count, m_sortingMode, &files);
    }
    uint32_t files = tree->GetFileCount();
    uint64_t space = tree->GetOwnSize() + node.fileSpace;
    if (node.dirCount) {
        tagZRK_SIZE_LIST_ITEM* first = node.firstDir;
        tagZRK_SIZE_LIST_ITEM* last = node.lastDir;
        last->next = nullptr;
        for (tagZRK_SIZE_LIST_ITEM* e = first; e; e = e->next) {
            files += e->subtree->GetTotalFiles();
            space += e->size;
        }
        thread_local std::vector<ZRK_SizeTree::SortKey> scratch;
        ZRK_SizeTree::SortChain(&first, &last, node.dirCount, m_sortingMode, &scratch);
        tree->MergeItems(first, last, node.dirCount, m_sortingMode);
    }
    tree->SetTotalFiles(files);
    tree->SetTotalSpace(space);
    if (node.entry) node.entry->size = space;
}

void WPQ_SizeTreeBuilder::CompleteLevels(std::vector<std::vector<Node*>>& levels)
{
    size_t nodes = 0;
    for (const auto& level : levels)
        nodes += level.size();
    // A thread per core for a large tree (a level's directories are
    // independent); a small one is done here at once.
    size_t threads = std::min<size_t>(WPQ_ScanPilot::InitialWorkers(), 1 + nodes / 4096);
    if (threads < 2) {
        for (size_t d = levels.size(); d-- > 0;)
            for (Node* node : levels[d])
                Complete(*node);
        return;
    }
    enum : size_t { kSlice = 64 };
    std::atomic<size_t> next{0};
    size_t depth = levels.size(); // the level being completed, counted from 1; written by the barrier only
    std::barrier sync(ptrdiff_t(threads), [&]() noexcept {
        --depth;
        next.store(0);
    });
    auto work = [&]() {
        while (depth > 0) {
            std::vector<Node*>& level = levels[depth - 1];
            for (size_t i = next.fetch_add(kSlice); i < level.size(); i = next.fetch_add(kSlice))
                for (size_t j = i; j < i + kSlice && j < level.size(); ++j)
                    Complete(*level[j]);
            sync.arrive_and_wait();
        }
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            sync.arrive_and_drop(); // one helper fewer: the others wait for it no more
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
}

int WPQ_SizeTreeBuilder::Finish()
{
    ZRK_StdLock lock(m_lock);
    m_dirCount = uint32_t(m_nodes.Size());
    // The directories by depth: a level depends only on the ones below it.
    std::vector<std::vector<Node*>> levels;
    try {
        m_nodes.ForEach([&](std::string_view, Node& node) {
            if (levels.size() < node.depth) levels.resize(node.depth);
            levels[node.depth - 1].push_back(&node);
        });
    } catch (const std::bad_alloc&) {
        m_outOfMemory = 1;
        levels.clear();
    }
    CompleteLevels(levels);
    Complete(m_root);
    m_nodes.Clear();
    m_root = Node{m_report->GetSizeTree()};
    return m_outOfMemory.load() ? 0 : 1;
}
