// The results tree of a results pane: the rows of one level, moving down
// and up, the file rows' own actions, and the selection record that the
// file actions, top files, analysis and exports work on.
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "ZRK_Shell.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_Command.h"
#include "dialogs/ZRK_FilePropDlg.h"
#include "report/ZRK_ClsReport.h"
#include "results/WPQ_ClsLevelModel.h"
#include "results/ZRK_ClsView.h"

#include <QToolButton>

#include <unordered_set>

int ZRK_ClsResultsPane::SelectedCurrent() const
{
    return m_clsView->CurrentRow();
}

std::vector<int> ZRK_ClsResultsPane::SelectedRows() const
{
    return m_clsView->SelectedRows();
}

int ZRK_ClsResultsPane::RowType(int row) const
{
    return m_clsView->RowType(row);
}

void* ZRK_ClsResultsPane::RowObject(int row) const
{
    return m_clsView->GetModel()->RowObject(row);
}

const tagWPQ_FILE_EX* ZRK_ClsResultsPane::FileOf(int row) const
{
    return m_clsView->GetModel()->FileEntry(row);
}

std::string ZRK_ClsResultsPane::FilePathOf(int row) const
{
    const tagWPQ_FILE_EX* entry = FileOf(row);
    if (!entry) return "";
    const char* dir = m_report->GetPathHash()->GetPath(entry->dirId);
    const std::string joined = ZRK_JoinPath(dir ? dir : "", entry->fileName);
    char normal[ZRK_PATH_SIZE];
    return ZRK_NormalizePath(joined.c_str(), normal, sizeof normal, 1) ? normal : joined;
}

void ZRK_ClsResultsPane::ReleaseListedFiles()
{
    if (m_listedPool) m_listedPool->ReleaseFileItemList();
    m_listedPool = nullptr;
}

int ZRK_ClsResultsPane::UpdateItemList(int startCategories)
{
    // A file selection's list items are of the level left.
    ReleaseListedFiles();
    switch (m_viewMode) {
    case 0: FillGroupList(); break;
    case 1: FillFileList(); break;
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid view mode - %ld", long(m_viewMode));
        return 0;
    }
    if (startCategories && !m_filterActive) UpdateCategories();
    return 1;
}

int ZRK_ClsResultsPane::FillGroupList()
{
    HoldCategories();
    ZRK_List<ZRK_ClsResultsGroup*>* groups;
    uint64_t base;
    if (m_currentGroup) {
        m_currentGroup->SortGroupList(m_sortingCode, m_filterActive);
        m_currentGroup->SortClassList(m_sortingCode, m_filterActive);
        groups = m_currentGroup->GetGroupList();
        base = SpaceOf(m_currentGroup);
    } else {
        m_resultsModule->SortGroupList(m_sortingCode, m_filterActive);
        groups = m_resultsModule->GetGroupList();
        base = LevelSpace();
    }
    std::vector<WPQ_ClsLevelModel::Row> rows;
    for (auto* item = groups->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* group = item->GetValue();
        if (group && FilesOf(group))
            rows.push_back({kGroupRow, group, group->GetGroupName(), FilesOf(group), SpaceOf(group)});
    }
    if (m_currentGroup)
        for (auto* item = m_currentGroup->GetClassList()->GetHead(); item; item = item->GetNext()) {
            ZRK_ClsResultsClass* cls = item->GetValue();
            if (cls && FilesOf(cls))
                rows.push_back(
                    {kClassRow, cls, cls->GetClassName() ? cls->GetClassName() : "", FilesOf(cls), SpaceOf(cls)});
        }
    m_clsView->GetModel()->SetRows(std::move(rows), base);
    m_clsView->scrollToTop();
    return 1;
}

int ZRK_ClsResultsPane::FillFileList()
{
    if (!m_currentClass) {
        m_clsView->GetModel()->Clear();
        return 0;
    }
    m_clsView->GetModel()->SetFiles(m_report, m_currentClass, m_filterActive, SpaceOf(m_currentClass));
    // As a tree filled anew: nothing selected, the first row at the top.
    m_clsView->clearSelection();
    m_clsView->scrollToTop();
    return 1;
}

int ZRK_ClsResultsPane::OpenGroupByName(const char* name)
{
    ZRK_List<ZRK_ClsResultsGroup*>* groups =
        m_currentGroup ? m_currentGroup->GetGroupList() : m_resultsModule->GetGroupList();
    ZRK_ClsResultsGroup* group = nullptr;
    if (!name || !groups->GetItem(name, &group) || !group) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, m_currentGroup ? "Cannot access class group - %s" : "Cannot access group - %s",
            name ? name : "");
        return 0;
    }
    EnableUp(true);
    HoldCategories();
    group->SortGroupList(m_sortingCode, m_filterActive);
    group->SortClassList(m_sortingCode, m_filterActive);
    ++m_depth;
    m_currentGroup = group;
    UpdateItemList(1);
    UpdateStatusLine();
    return 1;
}

int ZRK_ClsResultsPane::OpenClassByName(const char* name)
{
    ZRK_ClsResultsClass* cls = nullptr;
    if (!name || !m_currentGroup || !m_currentGroup->GetClassList()->GetItem(name, &cls) || !cls) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unable to access class - %s", name ? name : "");
        m_currentClass = nullptr;
        return 0;
    }
    EnableUp(true);
    ++m_depth;
    m_viewMode = 1;
    m_currentClass = cls;
    UpdateItemList(1);
    UpdateStatusLine();
    return 1;
}

void ZRK_ClsResultsPane::GoUp()
{
    if (m_filterActive && m_depth != 0 && m_depth == m_filterDepth) {
        if (WPQ_Prompter::Ask(Dialogs(), QMessageBox::Information, "Message",
                              "You have requested to go up beyond the level where you have\n"
                              "activated the file filter. Would you like to clear the file filter?",
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        m_filterActive = 0;
        m_filterDepth = 0;
        m_clearFilterButton->setEnabled(false);
    }
    switch (m_viewMode) {
    case 1:
        m_viewMode = 0;
        m_currentClass = nullptr;
        break;
    case 0:
        if (m_currentGroup) m_currentGroup = m_currentGroup->GetParentGroup();
        break;
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unsupported view mode - %ld", long(m_viewMode));
        return;
    }
    if (m_depth) --m_depth;
    EnableUp(UpAvailableAt(m_currentGroup));
    UpdateItemList(1);
    UpdateStatusLine();
}

void ZRK_ClsResultsPane::ItemClicked(const QModelIndex&)
{
    const int row = SelectedCurrent();
    if (row < 0) return;
    const std::string text = m_clsView->RowName(row);
    switch (RowType(row)) {
    case kGroupRow: OpenGroupByName(text.c_str()); break;
    case kClassRow: OpenClassByName(text.c_str()); break;
    case kFileRow: ShowFileProperties(FilePathOf(row).c_str()); break;
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unsupported item type - %ld", long(RowType(row)));
    }
}

void ZRK_ClsResultsPane::OpenGroup()
{
    const int row = SelectedCurrent();
    if (RowType(row) == kGroupRow) OpenGroupByName(m_clsView->RowName(row).c_str());
}

void ZRK_ClsResultsPane::OpenClass()
{
    const int row = SelectedCurrent();
    if (RowType(row) == kClassRow) OpenClassByName(m_clsView->RowName(row).c_str());
}

void ZRK_ClsResultsPane::FileProperties()
{
    const int row = SelectedCurrent();
    if (RowType(row) == kFileRow) ShowFileProperties(FilePathOf(row).c_str());
}

int ZRK_ClsResultsPane::ConfirmOpenFile()
{
    return m_program.desktopTree || ConfirmForeignReport();
}

void ZRK_ClsResultsPane::OpenFile()
{
    const int row = SelectedCurrent();
    if (RowType(row) != kFileRow || !ConfirmOpenFile()) return;
    ZRK_ShellExecute(FilePathOf(row).c_str(), nullptr);
}

void ZRK_ClsResultsPane::OpenFileWith()
{
    const int row = SelectedCurrent();
    if (RowType(row) != kFileRow || !ConfirmOpenFile()) return;
    ZRK_ShellExecuteEx(FilePathOf(row).c_str(), nullptr);
}

void ZRK_ClsResultsPane::OpenFileLocation()
{
    const int row = SelectedCurrent();
    if (RowType(row) != kFileRow || !ConfirmOpenFile()) return;
    char directory[ZRK_PATH_SIZE];
    if (ZRK_GetDirName(FilePathOf(row).c_str(), directory, sizeof directory)) ZRK_ShellExecute(directory, nullptr);
}

int ZRK_ClsResultsPane::ShowFileProperties(const char* path)
{
    if (!ConfirmOpenFile()) return 0;
    ZRK_FilePropDlg dialog(Dialogs());
    if (!dialog.Init(path, 0)) return 0;
    dialog.exec();
    return 1;
}

int ZRK_ClsResultsPane::AddSelectedFiles(const std::vector<int>& rows, tagZRK_CLS_SELECT* select)
{
    // The record holds the files' items of the class's list view, made for
    // the selection (and released when the level changes).
    std::unordered_set<const tagWPQ_FILE_EX*> chosen;
    for (int row : rows)
        if (const tagWPQ_FILE_EX* e = FileOf(row)) chosen.insert(e);
    ZRK_FilePoolEx* pool = m_currentClass->GetFilePool();
    ZRK_List<tagWPQ_FILE_EX*>* list = chosen.empty() || !pool ? nullptr : pool->GetFileItemList();
    if (!list) return chosen.empty() ? 1 : 0;
    m_listedPool = pool;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && chosen.count(item->GetValue())) {
            if (!select->files.AddItemToTail(item)) return 0;
            select->totalSize += item->GetValue()->size;
        }
    return 1;
}

int ZRK_ClsResultsPane::InitSelection(tagZRK_CLS_SELECT* select)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !select) return 0;
    select->selectMode = ZRK_SELECT_NONE;
    select->filter = m_filterActive;
    select->fileCount = 0;
    select->totalSize = 0;
    select->groups.Clear();
    select->classes.Clear();
    select->files.Clear();
    switch (m_viewMode) {
    case 1:
        if (!m_currentGroup || !m_currentClass) return 0;
        select->groups.AddItemToTail(m_currentGroup);
        select->classes.AddItemToTail(m_currentClass);
        if (!AddSelectedFiles(rows, select)) return 0;
        select->fileCount = select->files.Count();
        select->selectMode = ZRK_SELECT_FILES;
        break;
    case 0: {
        // The rows of the first one's kind, with their files and space.
        const int type = RowType(rows.front());
        auto takeRows = [&]<class T>(ZRK_List<T*>* list) {
            for (int row : rows)
                if (RowType(row) == type) {
                    auto* object = static_cast<T*>(RowObject(row));
                    list->AddItemToTail(object);
                    select->fileCount += FilesOf(object);
                    select->totalSize += SpaceOf(object);
                }
        };
        if (type == kGroupRow) {
            takeRows(&select->groups);
            select->selectMode = ZRK_SELECT_GROUPS;
        } else if (type == kClassRow) {
            if (!m_currentGroup) return 0;
            select->groups.AddItemToTail(m_currentGroup);
            takeRows(&select->classes);
            select->selectMode = ZRK_SELECT_CLASSES;
        } else {
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "ZRK_VandraGui::InitSelection: invalid item type - %ld", long(type));
            return 0;
        }
        break;
    }
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_VandraGui::InitSelection: invalid view mode - %ld", long(m_viewMode));
        return 0;
    }
    return select->groups.Count() > 0 && select->fileCount > 0 ? 1 : 0;
}

int ZRK_ClsResultsPane::GetSearchSelection(ZRK_List<ZRK_ClsResultsGroup*>* groups,
                                           ZRK_List<ZRK_ClsResultsClass*>* classes)
{
    const std::vector<int> rows = SelectedRows();
    for (int row : rows) {
        if (RowType(row) == kGroupRow) groups->AddItemToTail(static_cast<ZRK_ClsResultsGroup*>(RowObject(row)));
        if (RowType(row) == kClassRow) classes->AddItemToTail(static_cast<ZRK_ClsResultsClass*>(RowObject(row)));
        if (RowType(row) == kFileRow) {
            // Selected files stand for their whole class.
            if (m_currentClass) classes->AddItemToTail(m_currentClass);
            break;
        }
    }
    if (rows.empty()) {
        if (m_currentClass)
            classes->AddItemToTail(m_currentClass);
        else if (m_currentGroup)
            groups->AddItemToTail(m_currentGroup);
    }
    return 1;
}

int ZRK_ClsResultsPane::AddClassFilePaths(ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_List<uint32_t>* inputs)
{
    for (auto* item = classes->GetHead(); item; item = item->GetNext()) {
        ZRK_FilePoolEx* pool = item->GetValue() ? item->GetValue()->GetFilePool() : nullptr;
        tagWPQ_FILE_EX* block[256];
        for (uint32_t pos = 0, n; pool && (n = pool->GetFileItems(pos, 256, block)) > 0; pos += n)
            for (uint32_t i = 0; i < n; ++i) {
                // While a filter is on, the files it shows.
                if (!block[i] || (m_filterActive && !block[i]->filtered)) continue;
                const char* dir = m_report->GetPathHash()->GetPath(block[i]->dirId);
                const std::string path = ZRK_JoinPath(dir ? dir : "", block[i]->fileName);
                if (!WPQ_Command::AddInput(inputs, WPQ_INPUT_FILE, path.c_str())) return 0;
            }
    }
    return 1;
}

int ZRK_ClsResultsPane::AddGroupFilePaths(ZRK_List<ZRK_ClsResultsGroup*>* groups, ZRK_List<uint32_t>* inputs)
{
    for (auto* item = groups->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* group = item->GetValue();
        if (!group) continue;
        if (!AddGroupFilePaths(group->GetGroupList(), inputs) || !AddClassFilePaths(group->GetClassList(), inputs))
            return 0;
    }
    return 1;
}
