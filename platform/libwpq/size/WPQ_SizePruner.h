#pragma once
// Takes out of a disk-space analysis what a move or a delete took from the
// disk, and nothing more: the file entries whose files are gone, and the
// folder entries whose folders are gone once nothing is left in them. Every
// figure that counted them goes down by exactly what they held: the totals
// of each node from theirs up to the root, the entries that stand for those
// nodes in their parents, and the report's totals.
//
// What is gone comes from the file operation itself (the copy and delete
// managers' GetRemovedPaths: each file checked just before it was moved or
// deleted), never from the selection: a file the operation could not touch
// keeps its entry and its bytes.
//
// Paths are built as the tree names them (ZRK_SizeTree::BuildFullName,
// entries joined with "/"), whole, whatever their length.
// Threads: the tree's (one thread at a time, after the analysis ended).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class ZRK_SizeReport;
class ZRK_SizeTree;
struct tagZRK_SIZE_LIST_ITEM;

class WPQ_SizePruner
{
  public:
    // gone: the full paths that left their place; borrowed, it must outlive
    // the pruner.
    explicit WPQ_SizePruner(const std::vector<std::string>& gone);

    // Looks at the entries of node called names (byte for byte; a name that
    // is no entry is passed over) and at everything below them, and removes
    // what is gone as said above. files and space (may be null) receive
    // what left the tree. 0 without a report or node, else 1.
    int Prune(ZRK_SizeReport* report, ZRK_SizeTree* node, const std::vector<std::string>& names, uint32_t* files,
              uint64_t* space);

  private:
    // One node to prune: where it is, and what left it so far.
    struct Frame {
        ZRK_SizeTree* node;
        std::string path;
        size_t parent;                // index of the parent's frame; the top's is its own
        tagZRK_SIZE_LIST_ITEM* entry; // the entry that stands for node in its parent
        uint32_t files = 0;
        uint64_t space = 0;
    };

    bool IsGone(const Frame& frame, const tagZRK_SIZE_LIST_ITEM* entry) const;
    static std::string Join(const std::string& path, const char* name);

    std::unordered_set<std::string_view> m_gone;
};
