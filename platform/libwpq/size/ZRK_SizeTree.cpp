/*
 * Keeps one directory's entries as a singly linked list and answers questions about the tree below
 * it. Directory entries lead down through subtree and nodes lead up through m_parent, so searches
 * and sums go down with a work list while paths and ids are collected upwards and then reversed.
 * Every change to a list must keep first, last and count in step. Linking and merging leave the
 * totals alone, whereas unlinking lowers them on this node only. All sorting and merging rests on
 * EntryBefore, so a list sorted one way can be merged or checked another way.
 */
#include "size/ZRK_SizeTree.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

int ZRK_SizeTree::GetItem(const char* name, tagZRK_SIZE_LIST_ITEM** entry) const
{
    if (!name) return 0;
    for (tagZRK_SIZE_LIST_ITEM* e = m_items.first; e; e = e->next)
        if (strcmp(e->name, name) == 0) {
            if (entry) *entry = e;
            return 1;
        }
    return 0;
}

void ZRK_SizeTree::LinkItem(tagZRK_SIZE_LIST_ITEM* entry)
{
    entry->next = nullptr;
    LinkItems(entry, entry, 1);
}

void ZRK_SizeTree::LinkItems(tagZRK_SIZE_LIST_ITEM* first, tagZRK_SIZE_LIST_ITEM* last, uint32_t count)
{
    // An empty chain must be refused here, because last is dereferenced next. The totals and the
    // file count are not touched; whoever links entries sets those.
    if (!first || !count) return;
    last->next = nullptr;
    if (m_items.last)
        m_items.last->next = first;
    else
        m_items.first = first;
    m_items.last = last;
    m_items.count += count;
}

void ZRK_SizeTree::AddActionCount()
{
    for (ZRK_SizeTree* node = this; node; node = node->m_parent)
        ++node->m_actionCount;
}

uint32_t ZRK_SizeTree::CalcTotalItems() const
{
    // Iterative: a deep tree must not exhaust the stack.
    uint32_t total = 0;
    std::vector<const ZRK_SizeTree*> pending{this};
    while (!pending.empty()) {
        const ZRK_SizeTree* node = pending.back();
        pending.pop_back();
        // The count already includes the directory entries themselves: a node with 3 entries, one
        // of them a directory holding 2, gives 3 + 2 = 5.
        total += node->m_items.count;
        for (const tagZRK_SIZE_LIST_ITEM* e = node->m_items.first; e; e = e->next)
            if (e->subtree) pending.push_back(e->subtree);
    }
    return total;
}

namespace
{

// Appends text to buffer at *used, refusing what does not fit.
int Append(char* buffer, uint32_t size, uint32_t* used, const char* text, size_t length)
{
    // The comparison is >= so that one byte stays free for the terminator: with size 4, "abc" fits
    // and "abcd" is refused. A refused text leaves buffer and *used as they were.
    if (*used + length >= size) return 0;
    memcpy(buffer + *used, text, length);
    *used += uint32_t(length);
    buffer[*used] = '\0';
    return 1;
}

} // namespace

std::string ZRK_SizeTree::FullPath() const
{
    std::vector<const ZRK_SizeTree*> chain;
    // The root has no parent and ends the walk, so it adds nothing to the path and its own path is
    // empty.
    for (const ZRK_SizeTree* node = this; node->m_parent; node = node->m_parent)
        chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // An analysed folder may itself end in a slash: "/" followed by "etc" gives "/etc", while
        // "/data" followed by "a" gives "/data/a".
        if (!path.empty() && path.back() != '/') path += '/';
        path += (*it)->GetName();
    }
    return path;
}

int ZRK_SizeTree::BuildFullName(char* buffer, uint32_t size, uint32_t* length) const
{
    if (!buffer || size == 0) return 0;
    // Set first, so that a path that does not fit leaves an empty string and not a part of one;
    // *length is then not written.
    buffer[0] = '\0';
    const std::string path = FullPath();
    uint32_t used = 0;
    if (!Append(buffer, size, &used, path.data(), path.size())) return 0;
    if (length) *length = used;
    return 1;
}

int ZRK_SizeTree::BuildFullId(char* buffer, uint32_t size, uint32_t* length) const
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    std::vector<uint32_t> ids;
    for (const ZRK_SizeTree* node = this; node->m_parent; node = node->m_parent)
        ids.push_back(node->m_treeId);
    uint32_t used = 0;
    char number[16];
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        // The separator goes before every id but the first, which is recognised by used still
        // being 0. A slash, ten digits and the terminator take 12 bytes, so number is large enough
        // for every 32-bit id.
        int n = snprintf(number, sizeof number, "%s%" PRIu32, used ? "/" : "", *it);
        if (!Append(buffer, size, &used, number, size_t(n))) {
            // Earlier ids may already be in the buffer, and a shortened id path would name an
            // ancestor, so the buffer is emptied.
            buffer[0] = '\0';
            return 0;
        }
    }
    if (length) *length = used;
    return 1;
}

int ZRK_SizeTree::GetDirectoryById(uint32_t id, ZRK_SizeTree** out)
{
    std::vector<ZRK_SizeTree*> pending{this};
    while (!pending.empty()) {
        ZRK_SizeTree* node = pending.back();
        pending.pop_back();
        // Tested before the children are queued, so this node can be its own answer and a hit ends
        // the search at once. Nodes are not visited in list order, which matters only if two nodes
        // carry the same id.
        if (node->m_treeId == id) {
            if (out) *out = node;
            return 1;
        }
        for (tagZRK_SIZE_LIST_ITEM* e = node->m_items.first; e; e = e->next)
            if (e->subtree) pending.push_back(e->subtree);
    }
    return 0;
}

int ZRK_SizeTree::GetDirectory(const char* path, ZRK_SizeTree** out)
{
    if (!path) return 0;
    const size_t pathLength = strlen(path);
    ZRK_SizeTree* node = this;
    size_t pos = 0;
    if (!m_parent) {
        // The root's entries are full paths: the longest one that is path or
        // holds it wins (an analysed folder may lie inside another).
        tagZRK_SIZE_LIST_ITEM* best = nullptr;
        size_t bestLength = 0;
        for (tagZRK_SIZE_LIST_ITEM* e = m_items.first; e; e = e->next) {
            if (!e->subtree) continue;
            size_t n = strlen(e->name);
            if (n > pathLength || memcmp(e->name, path, n) != 0) continue;
            // A matching prefix must end at a component border: "/data" is no match for
            // "/database", since the byte after it is "b". A name that ends in a slash, such as
            // "/", carries the border itself and so matches "/etc".
            bool boundary = n == pathLength || path[n] == '/' || (n > 0 && e->name[n - 1] == '/');
            if (boundary && n >= bestLength) {
                best = e;
                bestLength = n;
            }
        }
        if (!best) return 0;
        node = best->subtree;
        // The walk goes on behind the matched folder: with "/data" and "/data/logs" analysed,
        // "/data/logs/x" picks the second, pos becomes 10 and only "x" is left to look up.
        pos = bestLength;
    }
    std::string part;
    while (pos < pathLength) {
        // Repeated and trailing slashes are skipped, so "/data//a/" finds the same node as
        // "/data/a". On a node other than the root, a path with no names in it gives that node
        // itself.
        while (pos < pathLength && path[pos] == '/')
            ++pos;
        if (pos >= pathLength) break;
        size_t end = pos;
        while (end < pathLength && path[end] != '/')
            ++end;
        part.assign(path + pos, end - pos);
        tagZRK_SIZE_LIST_ITEM* e = nullptr;
        // A file in the path ends the search just as a missing name does, because only directory
        // entries have a node.
        if (!node->GetItem(part.c_str(), &e) || !e->subtree) return 0;
        node = e->subtree;
        pos = end;
    }
    if (node == this && !m_parent) return 0;
    if (out) *out = node;
    return 1;
}

uint32_t ZRK_SizeTree::GetEntryFiles(const tagZRK_SIZE_LIST_ITEM* entry)
{
    return entry->subtree ? entry->subtree->GetTotalFiles() : 1;
}

// RemoveItems and DeleteItem both take entries out through here, so list and totals change
// together. Nothing is freed, and e keeps its name, size and subtree.
void ZRK_SizeTree::Unlink(tagZRK_SIZE_LIST_ITEM* previous, tagZRK_SIZE_LIST_ITEM* e)
{
    if (previous)
        previous->next = e->next;
    else
        m_items.first = e->next;
    // When e was the only entry, previous is null, so first and last both become null and a later
    // LinkItems starts a new list.
    if (m_items.last == e) m_items.last = previous;
    --m_items.count;
    uint32_t files = GetEntryFiles(e);
    // The totals are unsigned, so they stop at 0 instead of wrapping: 10 files less a directory of
    // 4 leaves 6, but 3 less 4 leaves 0.
    m_totalFiles = m_totalFiles > files ? m_totalFiles - files : 0;
    m_totalSpace = m_totalSpace > e->size ? m_totalSpace - e->size : 0;
    if (!e->subtree && m_fileCount) --m_fileCount;
    // Cuts e off from the list, so a caller that walks on must have read e->next before the call.
    e->next = nullptr;
}

int ZRK_SizeTree::DeleteItem(const char* name)
{
    if (!name) return 0;
    tagZRK_SIZE_LIST_ITEM* previous = nullptr;
    for (tagZRK_SIZE_LIST_ITEM* e = m_items.first; e; previous = e, e = e->next) {
        if (strcmp(e->name, name) != 0) continue;
        Unlink(previous, e);
        return 1;
    }
    return 0;
}

// A strict order, as the standard sorts require: two entries with equal keys and equal names are
// not before each other in either direction. For sizes 30 "b", 10 "c" and 10 "a" the order is b,
// a, c. A mode without a case of its own compares names.
bool ZRK_SizeTree::EntryBefore(const tagZRK_SIZE_LIST_ITEM* a, const tagZRK_SIZE_LIST_ITEM* b, uint32_t mode)
{
    switch (mode) {
    case ZRK_SIZE_SORT_BY_SIZE:
        if (a->size != b->size) return a->size > b->size;
        break;
    case ZRK_SIZE_SORT_BY_FILES: {
        uint32_t fa = GetEntryFiles(a), fb = GetEntryFiles(b);
        if (fa != fb) return fa > fb;
        break;
    }
    }
    return strcmp(a->name, b->name) < 0;
}

namespace
{

// The leading part of an entry's key in mode, as a number that orders as
// EntryBefore does (ascending): the largest sizes and file counts first,
// names by their first eight bytes. Entries of equal numbers are told apart
// by EntryBefore itself.
uint64_t LeadingKey(const tagZRK_SIZE_LIST_ITEM* e, uint32_t mode)
{
    switch (mode) {
    // Inverting the bits turns largest first into an ascending order: size 5 becomes 2^64 - 6 and
    // size 3 becomes 2^64 - 4, so 5 sorts first.
    case ZRK_SIZE_SORT_BY_SIZE: return ~e->size;
    case ZRK_SIZE_SORT_BY_FILES: return ~uint64_t(ZRK_SizeTree::GetEntryFiles(e));
    default: {
        uint64_t key = 0;
        const unsigned char* name = reinterpret_cast<const unsigned char*>(e->name);
        for (int i = 0, end = 0; i < 8; ++i) {
            // Once the terminator is met, end stays set: no byte behind it is read and the rest is
            // filled with zeros. "ab" gives 0x6162000000000000, below the 0x6162630000000000 of
            // "abc". Bytes are taken as unsigned, as strcmp compares them.
            end = end || !name[i];
            key = key << 8 | (end ? 0 : name[i]);
        }
        return key;
    }
    }
}

} // namespace

int ZRK_SizeTree::SortChain(tagZRK_SIZE_LIST_ITEM** first, tagZRK_SIZE_LIST_ITEM** last, uint32_t count, uint32_t mode,
                            std::vector<SortKey>* scratch)
{
    if (mode > ZRK_SIZE_SORT_BY_NAME) return 0;
    if (count < 2) return 1;
    try {
        scratch->clear();
        // Room for all keys is taken before any link changes, which is why a failure can leave the
        // chain intact. count must be the chain's real length, or the pushes below could allocate
        // outside this try block.
        scratch->reserve(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (tagZRK_SIZE_LIST_ITEM* e = *first; e; e = e->next)
        scratch->push_back({LeadingKey(e, mode), e});
    // Names are unique within a directory, so the order is total and a
    // plain sort gives what a stable one would. The keys sit side by side:
    // a folder of half a million files sorts without visiting each entry
    // again for each comparison.
    std::sort(scratch->begin(), scratch->end(), [mode](const SortKey& a, const SortKey& b) {
        // Entries are looked at only when the leading keys are equal, such as two files of one
        // size or two names with the same first eight bytes.
        return a.key != b.key ? a.key < b.key : EntryBefore(a.entry, b.entry, mode);
    });
    // Each entry is linked to its successor in the sorted buffer; the last one still points to
    // wherever it led before, so its next is cleared separately.
    for (size_t i = 0; i + 1 < scratch->size(); ++i)
        (*scratch)[i].entry->next = (*scratch)[i + 1].entry;
    scratch->back().entry->next = nullptr;
    *first = scratch->front().entry;
    *last = scratch->back().entry;
    return 1;
}

void ZRK_SizeTree::MergeItems(tagZRK_SIZE_LIST_ITEM* first, tagZRK_SIZE_LIST_ITEM* last, uint32_t count, uint32_t mode)
{
    if (!first || !count) return;
    // With nothing to merge into, the chain becomes the list as it stands, so it must already be
    // sorted.
    if (!m_items.first || mode > ZRK_SIZE_SORT_BY_NAME) {
        LinkItems(first, last, count);
        return;
    }
    last->next = nullptr;
    // A placeholder on the stack gives tail something to link to from the start, so the first
    // entry taken needs no special case; the real list begins at head.next.
    tagZRK_SIZE_LIST_ITEM head{};
    tagZRK_SIZE_LIST_ITEM* tail = &head;
    tagZRK_SIZE_LIST_ITEM* a = m_items.first;
    tagZRK_SIZE_LIST_ITEM* b = first;
    while (a && b) {
        // Equal keys keep the list's entry first, as a stable sort would.
        if (EntryBefore(b, a, mode)) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    // One side is used up, and the rest of the other is already linked and in order, so it is
    // attached whole.
    tail->next = a ? a : b;
    m_items.first = head.next;
    // If the list ran out first, the chain's last entry is the end; otherwise the old last still
    // is. Sizes 9, 4 merged with 7, 2 give 9, 7, 4, 2, and last becomes the chain's 2.
    if (!a) m_items.last = last;
    m_items.count += count;
}

uint32_t ZRK_SizeTree::RemoveItems(const std::function<bool(const tagZRK_SIZE_LIST_ITEM*)>& drop, uint32_t* files,
                                   uint64_t* space)
{
    uint32_t removed = 0, removedFiles = 0;
    uint64_t removedSpace = 0;
    tagZRK_SIZE_LIST_ITEM* previous = nullptr;
    for (tagZRK_SIZE_LIST_ITEM* e = m_items.first; e;) {
        // Read before Unlink clears it.
        tagZRK_SIZE_LIST_ITEM* next = e->next;
        if (drop(e)) {
            ++removed;
            removedFiles += GetEntryFiles(e);
            removedSpace += e->size;
            Unlink(previous, e);
        } else {
            // Moves on only past entries that stay, so after several removals in a row it still
            // names the last kept entry, which Unlink needs.
            previous = e;
        }
        e = next;
    }
    if (files) *files = removedFiles;
    if (space) *space = removedSpace;
    return removed;
}

int ZRK_SizeTree::SortItems(uint32_t mode, int order)
{
    std::vector<tagZRK_SIZE_LIST_ITEM*> entries;
    return SortItems(mode, order, &entries);
}

int ZRK_SizeTree::SortItems(uint32_t mode, int order, std::vector<tagZRK_SIZE_LIST_ITEM*>* entries)
{
    entries->clear();
    if (mode > ZRK_SIZE_SORT_BY_NAME) return 0;
    auto less = [&](const tagZRK_SIZE_LIST_ITEM* a, const tagZRK_SIZE_LIST_ITEM* b) {
        // Swapping the arguments reverses the whole order, names of tied entries included: two
        // files of size 5 called "a" and "b" come out as b, a.
        return order ? EntryBefore(b, a, mode) : EntryBefore(a, b, mode);
    };
    try {
        entries->reserve(m_items.count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The analysis leaves every list in its command's order, and a view asks
    // again each time it shows a folder: the one walk that collects the
    // entries also finds them in order, and then nothing moves.
    bool ordered = true;
    for (tagZRK_SIZE_LIST_ITEM* e = m_items.first; e; e = e->next) {
        // Comparing neighbours is enough, because the order is transitive: if no entry belongs
        // before the one ahead of it, the whole list is sorted.
        if (ordered && !entries->empty() && less(e, entries->back())) ordered = false;
        entries->push_back(e);
    }
    if (ordered || entries->size() < 2) return 1;
    std::stable_sort(entries->begin(), entries->end(), less);
    for (size_t i = 0; i + 1 < entries->size(); ++i)
        (*entries)[i]->next = (*entries)[i + 1];
    entries->back()->next = nullptr;
    m_items.first = entries->front();
    m_items.last = entries->back();
    return 1;
}

std::unordered_map<uint32_t, ZRK_SizeTree::OwnerTotals> ZRK_SizeTree::SumOwners()
{
    // A loop, not a recursion: a tree may be as deep as a path allows.
    std::unordered_map<uint32_t, OwnerTotals> byUid;
    std::vector<ZRK_SizeTree*> pending{this};
    while (!pending.empty()) {
        ZRK_SizeTree* node = pending.back();
        pending.pop_back();
        for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
            if (e->subtree) {
                // A directory entry adds nothing for its own uid, neither a file nor its size;
                // only the files found below it count. The sums can therefore be lower than
                // GetTotalSpace.
                pending.push_back(e->subtree);
                continue;
            }
            // The first file of an owner creates its record with both figures at 0.
            OwnerTotals& t = byUid[e->uid];
            ++t.files;
            t.space += e->size;
        }
    }
    return byUid;
}
