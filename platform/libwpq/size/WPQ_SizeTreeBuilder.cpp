#include "size/WPQ_SizeTreeBuilder.h"

#include "ZRK_FileAttributes.h"
#include "ZRK_FileSys.h"
#include "ZRK_Report.h"

#include <cstring>
#include <new>
#include <sys/stat.h>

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

WPQ_SizeTreeBuilder::WPQ_SizeTreeBuilder(ZRK_SizeReport* report, const ErrorFn& errors)
    : m_report(report), m_errors(errors), m_generation(++g_generations)
{
}

void WPQ_SizeTreeBuilder::AddInput(const char* path, int isFile)
{
    m_inputs.push_back({ZRK_TrimTrailingSlashes(path), isFile ? 1 : 0});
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
// root's entries carry full paths; any deeper node its last name.
WPQ_SizeTreeBuilder::Node* WPQ_SizeTreeBuilder::FindOrMake(const std::string& path, const Input& input,
                                                           ZRK_MemPool1* pool)
{
    auto found = m_nodes.find(path);
    if (found != m_nodes.end()) return &found->second;
    ZRK_SizeTree* parent = m_report->GetSizeTree();
    const char* name = path.c_str();
    size_t nameLength = path.size();
    if (!input.isFile && path != input.path) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos || path.size() <= input.path.size()) return nullptr;
        Node* up = FindOrMake(slash == 0 ? std::string("/") : path.substr(0, slash), input, pool);
        if (!up) return nullptr;
        parent = up->tree;
        name = path.c_str() + slash + 1;
        nameLength = path.size() - slash - 1;
    }
    auto* entry = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
    ZRK_SizeTree* tree = m_report->NewNode(pool);
    char* copy = ZRK_SizeReport::CopyName(pool, name, uint32_t(nameLength));
    if (!entry || !tree || !copy) {
        m_outOfMemory = 1;
        return nullptr;
    }
    *entry = tagZRK_SIZE_LIST_ITEM{};
    entry->name = copy;
    entry->subtree = tree;
    entry->attributes = ZRK_ATTR_DIRECTORY;
    tree->SetName(copy);
    tree->SetParentTree(parent);
    parent->LinkItem(entry);
    try {
        return &m_nodes.emplace(path, Node{tree, entry}).first->second;
    } catch (const std::bad_alloc&) {
        m_outOfMemory = 1;
        return nullptr;
    }
}

void WPQ_SizeTreeBuilder::OnDirectory(const WPQ_ScanDir& dir, const WPQ_ScanEntry* entries, uint32_t count)
{
    if (dir.inputIndex >= m_inputs.size()) return;
    const Input& input = m_inputs[dir.inputIndex];
    ZRK_MemPool1* pool = ThreadPool();
    if (!pool) {
        m_outOfMemory = 1;
        return;
    }
    // The entries are made before the lock is taken: only the linking is shared.
    tagZRK_SIZE_LIST_ITEM* first = nullptr;
    tagZRK_SIZE_LIST_ITEM* last = nullptr;
    uint32_t made = 0;
    uint64_t space = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const WPQ_ScanEntry& e = entries[i];
        auto* item = reinterpret_cast<tagZRK_SIZE_LIST_ITEM*>(pool->AllocBuffer(sizeof(tagZRK_SIZE_LIST_ITEM)));
        char* name = ZRK_SizeReport::CopyName(pool, e.name, e.nameLength);
        if (!item || !name) {
            m_outOfMemory = 1;
            break;
        }
        *item = tagZRK_SIZE_LIST_ITEM{nullptr, nullptr, name, e.size, e.fileDate, e.uid, e.attributes};
        if (last)
            last->next = item;
        else
            first = item;
        last = item;
        ++made;
        space += e.size;
    }
    // A folder's own size, as du counts it; the folder of single-file inputs
    // was not analysed itself.
    uint64_t ownSize = 0;
    struct stat st;
    if (!input.isFile && dir.fd >= 0 && fstat(dir.fd, &st) == 0) ownSize = uint64_t(st.st_size);

    ZRK_StdLock lock(m_lock);
    Node* node = FindOrMake(std::string(dir.path, dir.pathLength), input, pool);
    if (!node) return;
    node->tree->LinkItems(first, last, made);
    node->tree->SetFileCount(node->tree->GetFileCount() + made);
    if (!input.isFile) {
        node->tree->SetOwnSize(ownSize);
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
    for (const Input& in : m_inputs) {
        if (in.isFile) continue;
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

int WPQ_SizeTreeBuilder::Finish(uint32_t sortingMode)
{
    ZRK_StdLock lock(m_lock);
    m_dirCount = uint32_t(m_nodes.size());
    m_nodes.clear();
    // Post-order without recursion: a node's totals are complete once every
    // sub-directory of it has been added up.
    struct Frame {
        ZRK_SizeTree* tree;
        tagZRK_SIZE_LIST_ITEM* entry; // null for the root
        bool expanded;
    };
    std::vector<Frame> stack;
    stack.push_back({m_report->GetSizeTree(), nullptr, false});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (!top.expanded) {
            top.expanded = true;
            ZRK_SizeTree* tree = top.tree;
            for (tagZRK_SIZE_LIST_ITEM* e = tree->GetItemList()->first; e; e = e->next)
                if (e->subtree) stack.push_back({e->subtree, e, false});
            continue;
        }
        ZRK_SizeTree* tree = top.tree;
        tagZRK_SIZE_LIST_ITEM* own = top.entry;
        stack.pop_back();
        uint32_t files = 0;
        uint64_t space = tree->GetOwnSize();
        for (tagZRK_SIZE_LIST_ITEM* e = tree->GetItemList()->first; e; e = e->next) {
            if (e->subtree) {
                files += e->subtree->GetTotalFiles();
                e->size = e->subtree->GetTotalSpace();
            } else {
                ++files;
            }
            space += e->size;
        }
        tree->SetTotalFiles(files);
        tree->SetTotalSpace(space);
        tree->SortItems(sortingMode, 0);
        if (own) own->size = space;
    }
    return m_outOfMemory.load() ? 0 : 1;
}
