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
#include "results/ZRK_ClsViewLoader.h"

#include <QToolButton>

#include <unordered_set>

// Fills the results tree for the level held in m_level, moves between levels and collects what the
// user has selected. The small accessors turn a view row into its group, class or file entry
// through the view's model, and callers test the result for null to learn whether the row is of
// that kind. A move changes m_level first, then calls UpdateItemList, which reads the level back
// to choose the rows, and then UpdateStatusLine. A selection of files borrows list items from the
// class's file pool; m_listedPool remembers that pool, and the next UpdateItemList releases them,
// so a selection record must not be used after that.
int ZRK_ClsResultsPane::SelectedCurrent() const
{
    return m_clsView->CurrentRow();
}

std::vector<int> ZRK_ClsResultsPane::SelectedRows() const
{
    return m_clsView->SelectedRows();
}

WPQ_ClsRowKind ZRK_ClsResultsPane::RowKind(int row) const
{
    return m_clsView->GetModel()->Kind(row);
}

ZRK_ClsResultsGroup* ZRK_ClsResultsPane::GroupOf(int row) const
{
    return m_clsView->GetModel()->GroupAt(row);
}

ZRK_ClsResultsClass* ZRK_ClsResultsPane::ClassOf(int row) const
{
    return m_clsView->GetModel()->ClassAt(row);
}

const tagWPQ_FILE_EX* ZRK_ClsResultsPane::FileOf(int row) const
{
    return m_clsView->GetModel()->FileAt(row);
}

// Returns an empty string for a row that is not a file. The entry holds only a directory id and a
// name, so the directory is looked up in the report's path hash. If the joined path cannot be
// normalised, it is returned as joined.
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
    // Resetting the pointer makes a second call harmless, so this can run on every refresh whether
    // or not files were selected.
    if (m_listedPool) m_listedPool->ReleaseFileItemList();
    m_listedPool = nullptr;
}

int ZRK_ClsResultsPane::UpdateItemList(int startCategories)
{
    // A file selection's list items are of the level left.
    ReleaseListedFiles();
    // The class is tested first because a level inside a class has a group as well.
    if (m_level.Class())
        FillFileList();
    else
        FillGroupList();
    // While a filter is active the categories are not started again, even if the caller asks for
    // it.
    if (startCategories && !m_level.IsFilterActive()) UpdateCategories();
    return 1;
}

int ZRK_ClsResultsPane::FillGroupList()
{
    // Comes before the sorts, here as in EnterGroup, because they reorder the very lists that are
    // walked below.
    HoldCategories();
    const int filtered = m_level.IsFilterActive();
    ZRK_ClsResultsGroup* current = m_level.Group();
    if (current) {
        current->SortGroupList(m_sortingCode, filtered);
        current->SortClassList(m_sortingCode, filtered);
    } else {
        m_resultsModule->SortGroupList(m_sortingCode, filtered);
    }
    std::vector<WPQ_ClsLevelModel::Row> rows;
    ZRK_List<ZRK_ClsResultsGroup*>* groups = current ? current->GetGroupList() : m_resultsModule->GetGroupList();
    for (auto* item = groups->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* group = item->GetValue();
        // Groups without files by the level's count get no row. InitSelection adds up the same
        // FilesOf and SpaceOf figures, so its totals agree with the rows shown.
        if (group && m_level.FilesOf(group))
            rows.push_back(WPQ_ClsLevelModel::Row::Of(group, m_level.FilesOf(group), m_level.SpaceOf(group)));
    }
    // Classes follow the groups. At the top there is no current group and hence no classes, only
    // the module's groups.
    if (current)
        for (auto* item = current->GetClassList()->GetHead(); item; item = item->GetNext()) {
            ZRK_ClsResultsClass* cls = item->GetValue();
            if (cls && m_level.FilesOf(cls))
                rows.push_back(WPQ_ClsLevelModel::Row::Of(cls, m_level.FilesOf(cls), m_level.SpaceOf(cls)));
        }
    m_clsView->GetModel()->SetRows(std::move(rows), LevelSpace());
    m_clsView->scrollToTop();
    return 1;
}

int ZRK_ClsResultsPane::FillFileList()
{
    ZRK_ClsResultsClass* cls = m_level.Class();
    if (!cls) {
        m_clsView->GetModel()->Clear();
        return 0;
    }
    // The loader lives for the call: the rows are in the tree when it returns.
    ZRK_ClsViewLoader loader(m_pixmapFactory.get());
    loader.UpdateFileView(Dialogs(), m_clsView, m_report, cls, m_level.IsFilterActive());
    // As a tree filled anew: nothing selected, the first row at the top.
    m_clsView->clearSelection();
    m_clsView->scrollToTop();
    return 1;
}

int ZRK_ClsResultsPane::EnterGroup(ZRK_ClsResultsGroup* group)
{
    if (!group) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access group - %s", "");
        return 0;
    }
    // Below the top there is a way up, so the button needs no check here; GoUp has to ask
    // UpAvailableAt instead.
    EnableUp(true);
    HoldCategories();
    group->SortGroupList(m_sortingCode, m_level.IsFilterActive());
    group->SortClassList(m_sortingCode, m_level.IsFilterActive());
    // Must precede UpdateItemList, which takes the group to list from m_level and not from an
    // argument.
    m_level.EnterGroup(group);
    UpdateItemList(1);
    UpdateStatusLine();
    return 1;
}

int ZRK_ClsResultsPane::EnterClass(ZRK_ClsResultsClass* cls)
{
    // A class can be entered only from inside a group. InitSelection relies on this too and gives
    // up on a class level that has no group.
    if (!cls || !m_level.Group()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unable to access class - %s",
                                                  cls && cls->GetClassName() ? cls->GetClassName() : "");
        return 0;
    }
    EnableUp(true);
    m_level.EnterClass(cls);
    UpdateItemList(1);
    UpdateStatusLine();
    return 1;
}

// Searches one level only: the subgroups of the current group, or the module's groups at the top.
// A null name, an unknown name and an entry without a group all end in the same logged error and
// 0.
int ZRK_ClsResultsPane::OpenGroupByName(const char* name)
{
    ZRK_ClsResultsGroup* current = m_level.Group();
    ZRK_List<ZRK_ClsResultsGroup*>* groups = current ? current->GetGroupList() : m_resultsModule->GetGroupList();
    ZRK_ClsResultsGroup* group = nullptr;
    if (!name || !groups->GetItem(name, &group) || !group) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, current ? "Cannot access class group - %s" : "Cannot access group - %s", name ? name : "");
        return 0;
    }
    return EnterGroup(group);
}

int ZRK_ClsResultsPane::OpenClassByName(const char* name)
{
    ZRK_ClsResultsGroup* current = m_level.Group();
    ZRK_ClsResultsClass* cls = nullptr;
    if (!name || !current || !current->GetClassList()->GetItem(name, &cls) || !cls) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unable to access class - %s", name ? name : "");
        return 0;
    }
    return EnterClass(cls);
}

void ZRK_ClsResultsPane::GoUp()
{
    // The question comes before any change, so answering No leaves both the level and the filter
    // as they were.
    if (m_level.UpLeavesFilter()) {
        if (WPQ_Prompter::Ask(Dialogs(), QMessageBox::Information, "Message",
                              "You have requested to go up beyond the level where you have\n"
                              "activated the file filter. Would you like to clear the file filter?",
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        // The filter goes before the move, so that UpdateItemList(1) lists the parent level
        // unfiltered and may start the categories again.
        m_level.SetFilter(0);
        m_clearFilterButton->setEnabled(false);
    }
    m_level.Up();
    // Read after Up, so this is the group just arrived at, null at the top.
    EnableUp(UpAvailableAt(m_level.Group()));
    UpdateItemList(1);
    UpdateStatusLine();
}

// The index passed in is ignored in favour of the view's current row. Groups and classes are
// entered, while a file shows its properties instead of being opened. Only a row of kind None
// reaches the error at the end.
void ZRK_ClsResultsPane::ItemClicked(const QModelIndex&)
{
    const int row = SelectedCurrent();
    if (row < 0) return;
    switch (RowKind(row)) {
    case WPQ_ClsRowKind::Group: EnterGroup(GroupOf(row)); return;
    case WPQ_ClsRowKind::Class: EnterClass(ClassOf(row)); return;
    case WPQ_ClsRowKind::File: ShowFileProperties(FilePathOf(row).c_str()); return;
    case WPQ_ClsRowKind::None: break;
    }
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Unsupported item type - %ld", long(RowKind(row)));
}

void ZRK_ClsResultsPane::OpenGroup()
{
    const int row = SelectedCurrent();
    // The kind is checked again because the row is read when the action fires, and GroupOf is of
    // use only for a group row.
    if (RowKind(row) == WPQ_ClsRowKind::Group) EnterGroup(GroupOf(row));
}

void ZRK_ClsResultsPane::OpenClass()
{
    const int row = SelectedCurrent();
    if (RowKind(row) == WPQ_ClsRowKind::Class) EnterClass(ClassOf(row));
}

void ZRK_ClsResultsPane::FileProperties()
{
    const int row = SelectedCurrent();
    if (RowKind(row) == WPQ_ClsRowKind::File) ShowFileProperties(FilePathOf(row).c_str());
}

int ZRK_ClsResultsPane::ConfirmOpenFile()
{
    // The desktop tree never asks; elsewhere ConfirmForeignReport decides whether the action on
    // the file goes ahead.
    return m_program.desktopTree || ConfirmForeignReport();
}

void ZRK_ClsResultsPane::OpenFile()
{
    const int row = SelectedCurrent();
    // The kind is tested first, so no question appears when the current row is not a file.
    if (RowKind(row) != WPQ_ClsRowKind::File || !ConfirmOpenFile()) return;
    ZRK_ShellExecute(FilePathOf(row).c_str(), nullptr);
}

void ZRK_ClsResultsPane::OpenFileWith()
{
    const int row = SelectedCurrent();
    if (RowKind(row) != WPQ_ClsRowKind::File || !ConfirmOpenFile()) return;
    ZRK_ShellExecuteEx(FilePathOf(row).c_str(), nullptr);
}

void ZRK_ClsResultsPane::OpenFileLocation()
{
    const int row = SelectedCurrent();
    if (RowKind(row) != WPQ_ClsRowKind::File || !ConfirmOpenFile()) return;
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

// Gathers the chosen entries in a set and walks the pool's list once, so the files arrive in the
// list's order, not the rows'. Matching is by pointer: the list's values must be the same objects
// the model returns. The level must have a class, which InitSelection checks beforehand.
int ZRK_ClsResultsPane::AddSelectedFiles(const std::vector<int>& rows, tagZRK_CLS_SELECT* select)
{
    // The record holds the files' items of the class's list view, made for
    // the selection (and released when the level changes).
    std::unordered_set<const tagWPQ_FILE_EX*> chosen;
    for (int row : rows)
        if (const tagWPQ_FILE_EX* e = FileOf(row)) chosen.insert(e);
    ZRK_FilePoolEx* pool = m_level.Class()->GetFilePool();
    ZRK_List<tagWPQ_FILE_EX*>* list = chosen.empty() || !pool ? nullptr : pool->GetFileItemList();
    // No file among the rows is not an error here; the caller sees it as a count of 0. Chosen
    // files without a list are a failure.
    if (!list) return chosen.empty() ? 1 : 0;
    // Noted before the first item is added, so the list is released later even if adding fails
    // halfway.
    m_listedPool = pool;
    for (auto* item = list->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && chosen.count(item->GetValue())) {
            if (!select->files.AddItemToTail(item)) return 0;
            select->totalSize += item->GetValue()->size;
        }
    return 1;
}

// Rebuilds the whole record from the current rows, so leftovers of an earlier selection do no
// harm. It returns 1 only if at least one file is covered.
int ZRK_ClsResultsPane::InitSelection(tagZRK_CLS_SELECT* select)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !select) return 0;
    select->selectMode = ZRK_SELECT_NONE;
    select->filter = m_level.IsFilterActive();
    select->fileCount = 0;
    select->totalSize = 0;
    select->groups.Clear();
    select->classes.Clear();
    select->files.Clear();
    ZRK_ClsResultsGroup* current = m_level.Group();
    if (ZRK_ClsResultsClass* cls = m_level.Class()) {
        if (!current) return 0;
        select->groups.AddItemToTail(current);
        select->classes.AddItemToTail(cls);
        if (!AddSelectedFiles(rows, select)) return 0;
        select->fileCount = select->files.Count();
        select->selectMode = ZRK_SELECT_FILES;
        return select->fileCount > 0 ? 1 : 0;
    }
    // The rows of the first one's kind, with their files and space.
    auto take = [&]<class T>(ZRK_List<T*>* list, T* (ZRK_ClsResultsPane::*objectOf)(int) const) {
        for (int row : rows)
            if (T* object = (this->*objectOf)(row)) {
                list->AddItemToTail(object);
                select->fileCount += m_level.FilesOf(object);
                select->totalSize += m_level.SpaceOf(object);
            }
    };
    const WPQ_ClsRowKind kind = RowKind(rows.front());
    switch (kind) {
    case WPQ_ClsRowKind::Group:
        take(&select->groups, &ZRK_ClsResultsPane::GroupOf);
        select->selectMode = ZRK_SELECT_GROUPS;
        break;
    case WPQ_ClsRowKind::Class:
        if (!current) return 0;
        // The parent group goes along with the classes, so here the groups list holds their
        // context and not a selection of its own.
        select->groups.AddItemToTail(current);
        take(&select->classes, &ZRK_ClsResultsPane::ClassOf);
        select->selectMode = ZRK_SELECT_CLASSES;
        break;
    case WPQ_ClsRowKind::File:
    case WPQ_ClsRowKind::None:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid item type - %ld", long(kind));
        return 0;
    }
    return select->groups.Count() > 0 && select->fileCount > 0 ? 1 : 0;
}

// Unlike InitSelection this takes groups and classes from a mixed selection. With no rows selected
// it falls back to the current class or group. At the top that leaves both lists empty and still
// returns 1, so the caller has to allow for it.
int ZRK_ClsResultsPane::GetSearchSelection(ZRK_List<ZRK_ClsResultsGroup*>* groups,
                                           ZRK_List<ZRK_ClsResultsClass*>* classes)
{
    const std::vector<int> rows = SelectedRows();
    ZRK_ClsResultsClass* current = m_level.Class();
    for (int row : rows) {
        if (ZRK_ClsResultsGroup* group = GroupOf(row)) groups->AddItemToTail(group);
        if (ZRK_ClsResultsClass* cls = ClassOf(row)) classes->AddItemToTail(cls);
        if (FileOf(row)) {
            // Selected files stand for their whole class.
            if (current) classes->AddItemToTail(current);
            // One file row is enough; going on would add the same class once for each selected
            // file.
            break;
        }
    }
    if (rows.empty()) {
        if (current)
            classes->AddItemToTail(current);
        else if (m_level.Group())
            groups->AddItemToTail(m_level.Group());
    }
    return 1;
}

int ZRK_ClsResultsPane::AddClassFilePaths(ZRK_List<ZRK_ClsResultsClass*>* classes, ZRK_List<uint32_t>* inputs)
{
    const int filtered = m_level.IsFilterActive();
    for (auto* item = classes->GetHead(); item; item = item->GetNext()) {
        ZRK_FilePoolEx* pool = item->GetValue() ? item->GetValue()->GetFilePool() : nullptr;
        tagWPQ_FILE_EX* block[256];
        // Reads the pool in blocks of up to 256. With 600 files the calls can return 256, 256 and
        // 88, and the 0 at position 600 ends the loop. A class without a pool is skipped by the
        // loop's condition.
        for (uint32_t pos = 0, n; pool && (n = pool->GetFileItems(pos, 256, block)) > 0; pos += n)
            for (uint32_t i = 0; i < n; ++i) {
                // Under an active filter only the entries marked by it are passed on, so a command
                // works on the files that the tree shows.
                if (!block[i] || (filtered && !block[i]->filtered)) continue;
                const char* dir = m_report->GetPathHash()->GetPath(block[i]->dirId);
                const std::string path = ZRK_JoinPath(dir ? dir : "", block[i]->fileName);
                // A failure returns at once, and the paths added before it stay in inputs.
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
        // Goes depth first: a group's subgroups are finished before its own classes. An empty list
        // returns 1, which ends the recursion, and a failure at any depth is passed up to the
        // first call.
        if (!AddGroupFilePaths(group->GetGroupList(), inputs) || !AddClassFilePaths(group->GetClassList(), inputs))
            return 0;
    }
    return 1;
}
