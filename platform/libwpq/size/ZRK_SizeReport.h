#pragma once
// The result of one disk-space analysis: the directory tree (the root node
// is embedded; its entries are the analysed folders), the owners, the run's
// totals and header texts, and the results object of the run.
//
// Memory: the nodes, entries and names live in the report's page pools
// (one per scanning thread while the tree is built); they go with ClearAll
// and with the report.
//
// The header texts and the totals are those of every report
// (WPQ_ReportHeader, WPQ_ReportTotals): GetTotalFiles and GetTotalSpace give
// the processed figures when they are not 0, else the totals; DelTotals
// lowers both pairs (after items were deleted from the tree).
//
// Not copyable: the tree points into the report's pools.
// Threads: built by the size manager's thread; read once it has ended.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_MemPool1.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"
#include "base/WPQ_ReportHeader.h"
#include "base/WPQ_ReportTotals.h"
#include "report/ZRK_UserList.h"
#include "size/ZRK_SizeActionResult.h"
#include "size/ZRK_SizeTree.h"

#include <cstdint>
#include <memory>
#include <vector>

// The action results list deletes its records with itself.
class ZRK_SizeActionResultList : public ZRK_List<ZRK_SizeActionResult*>
{
  public:
    ZRK_SizeActionResultList() = default;
    ZRK_SizeActionResultList(const ZRK_SizeActionResultList&) = delete;
    ZRK_SizeActionResultList& operator=(const ZRK_SizeActionResultList&) = delete;
    ~ZRK_SizeActionResultList() override { ClearAll(); }
    void ClearAll() { ZRK_DeleteValues(*this); }
};

class ZRK_SizeReport : public ZRK_Object, public WPQ_ReportHeader, public WPQ_ReportTotals
{
  public:
    enum : uint32_t { kType = 202 };

    ZRK_SizeReport();
    ~ZRK_SizeReport() override;
    ZRK_SizeReport(const ZRK_SizeReport&) = delete;
    ZRK_SizeReport& operator=(const ZRK_SizeReport&) = delete;

    // The report type of a disk-space analysis report.
    static uint32_t GetType() { return kType; }
    int IsPersistent() const { return m_saved || m_loaded ? 1 : 0; }
    // Drops the tree, the owners, the results and every figure and text.
    void ClearAll();

    ZRK_SizeTree* GetSizeTree() { return &m_root; }
    // The node a report export covers; null: the whole tree.
    ZRK_SizeTree* GetExportTree() const { return m_exportTree; }
    void SetExportTree(ZRK_SizeTree* node) { m_exportTree = node; }
    ZRK_UserList* GetUserList() { return &m_users; }
    ZRK_ConfigObj* GetResults() { return &m_results; }
    ZRK_List<uint32_t>* GetInputs() { return &m_inputs; }
    ZRK_SizeActionResultList* GetActionsResultList() { return &m_actionResults; }
    uint32_t GetActionCount() const { return m_actionResults.Count(); }

    int IsSaved() const { return m_saved; }
    void SetSaved(int flag) { m_saved = flag; }
    int IsLoaded() const { return m_loaded; }
    void SetLoaded(int flag) { m_loaded = flag; }
    int GetShowUsers() const { return m_showUsers; }
    void SetShowUsers(int flag) { m_showUsers = flag; }
    // A text that does not fit its buffer is cut (0).
    const char* GetComment() const { return m_comment; }
    int SetComment(const char* text) { return ZRK_SetText(m_comment, text); }

    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t n) { m_reportLevels = n; }
    uint32_t GetFilesPerDir() const { return m_filesPerDir; }
    void SetFilesPerDir(uint32_t n) { m_filesPerDir = n; }
    uint32_t GetExportLevels() const { return m_exportLevels; }
    void SetExportLevels(uint32_t n) { m_exportLevels = n; }
    uint32_t GetExportPerLevel() const { return m_exportPerLevel; }
    void SetExportPerLevel(uint32_t n) { m_exportPerLevel = n; }
    uint32_t GetSortingMode() const { return m_sortingMode; }
    void SetSortingMode(uint32_t mode) { m_sortingMode = mode; }

    // The tree operations of ZRK_SizeTree on node (GetDirectory on the
    // report's own tree).
    int BuildFullName(ZRK_SizeTree* node, char* buffer, uint32_t size, uint32_t* length) const
    {
        return node ? node->BuildFullName(buffer, size, length) : 0;
    }
    int BuildFullId(ZRK_SizeTree* node, char* buffer, uint32_t size, uint32_t* length) const
    {
        return node ? node->BuildFullId(buffer, size, length) : 0;
    }
    int GetDirectoryById(ZRK_SizeTree* node, uint32_t id, ZRK_SizeTree** out)
    {
        return node ? node->GetDirectoryById(id, out) : 0;
    }
    int GetDirectory(const char* path, ZRK_SizeTree** out) { return m_root.GetDirectory(path, out); }
    int DeleteTreeItem(ZRK_SizeTree* node, const char* name) { return node ? node->DeleteItem(name) : 0; }

    // For the tree's builder: a page pool of the report for one thread (the
    // report owns it), a node in pool (tree id assigned; 0 when no memory),
    // and a name copied into pool (null when no memory or longer than a
    // pool block).
    ZRK_MemPool1* NewPool();
    ZRK_SizeTree* NewNode(ZRK_MemPool1* pool);
    static char* CopyName(ZRK_MemPool1* pool, const char* name, uint32_t length);
    // Tree ids handed out so far (the root has 0).
    uint32_t GetNodeCount() const { return m_nextTreeId; }
    // Bytes of the report's pools (tree, entries and names).
    uint64_t GetPoolBytes() const;

  private:
    ZRK_SizeTree* m_exportTree = nullptr;
    std::vector<std::unique_ptr<ZRK_MemPool1>> m_pools;
    ZRK_SizeTree m_root;
    ZRK_UserList m_users;
    ZRK_ConfigObj m_results{"SizeResults"};
    ZRK_List<uint32_t> m_inputs;
    ZRK_SizeActionResultList m_actionResults;
    uint32_t m_nextTreeId = 1;
    int m_saved = 0;
    int m_loaded = 0;
    int m_showUsers = 0;
    char m_comment[ZRK_PATH_SIZE] = "";
    uint32_t m_reportLevels = 0;
    uint32_t m_filesPerDir = 0;
    uint32_t m_exportLevels = 0;
    uint32_t m_exportPerLevel = 0;
    uint32_t m_sortingMode = 0;
};
