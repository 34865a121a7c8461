#include "size/WPQ_SizePruner.h"

#include "size/ZRK_SizeReport.h"
#include "size/ZRK_SizeTree.h"

#include <cstring>
#include <set>

namespace
{

uint64_t Less(uint64_t value, uint64_t by)
{
    return value > by ? value - by : 0;
}

// Lowers a node's totals by what left its subtree.
void Lower(ZRK_SizeTree* node, uint32_t files, uint64_t space)
{
    node->SetTotalFiles(uint32_t(Less(node->GetTotalFiles(), files)));
    node->SetTotalSpace(Less(node->GetTotalSpace(), space));
}

} // namespace

WPQ_SizePruner::WPQ_SizePruner(const std::vector<std::string>& gone)
{
    m_gone.reserve(gone.size());
    for (const std::string& path : gone)
        m_gone.insert(path);
}

std::string WPQ_SizePruner::Join(const std::string& path, const char* name)
{
    // The root's entries are full paths already.
    if (path.empty()) return name;
    std::string out = path;
    if (out.back() != '/') out += '/';
    return out + name;
}

bool WPQ_SizePruner::IsGone(const Frame& frame, const tagZRK_SIZE_LIST_ITEM* entry) const
{
    // A folder goes only once nothing of it is left: it was removed as empty.
    if (entry->subtree && entry->subtree->GetItemList()->count != 0) return false;
    return m_gone.count(Join(frame.path, entry->name)) != 0;
}

int WPQ_SizePruner::Prune(ZRK_SizeReport* report, ZRK_SizeTree* node, const std::vector<std::string>& names,
                          uint32_t* files, uint64_t* space)
{
    if (files) *files = 0;
    if (space) *space = 0;
    if (!report || !node) return 0;
    const std::string top = node->FullPath();
    const std::set<std::string_view> selected(names.begin(), names.end());

    // Parents before children (breadth first, without recursion: a deep
    // tree must not exhaust the stack); below the top every entry counts.
    std::vector<Frame> frames{Frame{node, top, 0, nullptr}};
    for (size_t i = 0; i < frames.size(); ++i)
        for (tagZRK_SIZE_LIST_ITEM* e = frames[i].node->GetItemList()->first; e; e = e->next)
            if (e->subtree && (i != 0 || selected.count(e->name)))
                frames.push_back(Frame{e->subtree, Join(frames[i].path, e->name), i, e});

    // Children before parents: a folder's entry is lowered by what left it
    // before its parent decides whether the folder itself went.
    for (size_t i = frames.size(); i-- > 0;) {
        Frame& frame = frames[i];
        uint32_t removedFiles = 0;
        uint64_t removedSpace = 0;
        frame.node->RemoveItems(
            [&](const tagZRK_SIZE_LIST_ITEM* e) { return (i != 0 || selected.count(e->name)) && IsGone(frame, e); },
            &removedFiles, &removedSpace);
        frame.files += removedFiles;
        frame.space += removedSpace;
        if (i == 0) break;
        Frame& parent = frames[frame.parent];
        frame.entry->size = Less(frame.entry->size, frame.space);
        Lower(parent.node, frame.files, frame.space);
        parent.files += frame.files;
        parent.space += frame.space;
    }

    // Above the top: every ancestor and the entry that stands for each child.
    const uint32_t goneFiles = frames[0].files;
    const uint64_t goneSpace = frames[0].space;
    for (ZRK_SizeTree* child = node; child->GetParentTree(); child = child->GetParentTree()) {
        ZRK_SizeTree* parent = child->GetParentTree();
        tagZRK_SIZE_LIST_ITEM* entry = nullptr;
        if (parent->GetItem(child->GetName(), &entry) && entry->subtree == child)
            entry->size = Less(entry->size, goneSpace);
        Lower(parent, goneFiles, goneSpace);
    }
    report->DelTotals(goneFiles, goneSpace);
    if (files) *files = goneFiles;
    if (space) *space = goneSpace;
    return 1;
}
