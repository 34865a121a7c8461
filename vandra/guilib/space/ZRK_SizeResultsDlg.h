#pragma once
// The results of a disk-space analysis, one folder level at a time: every
// sub-folder and file of the shown folder with its file count, size and
// share of the folder's size. A double click (or Enter) on a folder goes
// into it, "Up" back out; the first level shown is the first folder from the
// top that holds more than a single sub-folder. The context menu and the
// buttons act on the selected rows: properties, opening with the desktop,
// charts of the level, saving a report, and copy, move and delete, after
// which what the operation really took from the disk leaves the tree.
//
// Use: the caller runs a ZRK_SizeManager to its end (under a process
// dialog), builds this dialog on its stack over the manager, calls
// UpdateDialog and runs exec when it returned 1. The dialog borrows
// everything it is given and never starts, stops or deletes the manager;
// the analysis must have ended before the dialog is built (the tree is read
// without locks). title (may be null: "Analysis Results") is kept as a
// pointer and must outlive the dialog.
//
// Deviations from the design, where it was unsafe or wrong:
// - Moves and deletes take out of the tree exactly the entries whose files
//   the manager reports gone (WPQ_SizePruner over GetRemovedPaths), and the
//   totals of every folder above go down by what those held; a file the
//   operation could not touch keeps its entry, and the process dialog lists
//   the failures. A manager that cannot start says why.
// - Selected items go to the managers under their whole paths: a path
//   longer than the system takes (4095 bytes) is refused with a message,
//   never cut into the name of another file.
// - Rows are found again by the raw bytes of their names, so names that are
//   not UTF-8 are acted on too.
// - Program files (asked about before a double click opens them) are files
//   with an execute bit; "Explorer" is the desktop's file manager.
// - A report that cannot be started or written says so in a box with the
//   reporter's reason ("The report could not be started.", "Cannot save
//   report file - <path>", "The report file name is too long."), where the
//   design only logs or returns without a word: the user would otherwise
//   take the missing file for a saved one. The log line stays.
//
// GUI thread only.
#include "ZRK_List.h"
#include "widgets/WPQ_RowKind.h"
#include "widgets/ZRK_PixmapFactory.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QBoxLayout;
class QContextMenuEvent;
class QLabel;
class QModelIndex;
class QToolButton;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_MainWindow;
class ZRK_ConfigObj;
class ZRK_SizeManager;
class ZRK_SizeTree;
class ZRK_SizeView;
class ZRK_StatusLabel;
struct tagZRK_SIZE_LIST_ITEM;

class ZRK_SizeResultsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SizeResultsDlg(WPQ_MainWindow* mainWindow, WPQ_Config* config, WPQ_ConfigUser* user, ZRK_ConfigObj* results,
                       ZRK_SizeManager* manager, const char* title);
    ~ZRK_SizeResultsDlg() override;

    // Chooses the first level (see above), fills it and the labels; 1.
    int UpdateDialog();
    // The size view's context menu at the event's place; 1 when a menu was
    // shown, 0 without a selected current row.
    int ContextMenuEvent(QContextMenuEvent* event);
    // Makes the folder entry name (bytes) of the shown level the shown
    // level; 1, or 0 for a file or a name that is not there (logged).
    int OpenDirectory(const char* name);

    ZRK_SizeTree* GetShownNode() const { return m_shownNode; }
    tagZRK_SIZE_LIST_ITEM* GetShownEntry() const { return m_shownEntry; }
    ZRK_SizeView* GetSizeView() const { return m_sizeView; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_statusLabel; }
    QLabel* GetSummaryLabel() const { return m_summaryLabel; }
    // "Charts", "Save", "Copy", "Move", "Delete", "Up", "Close".
    QToolButton* GetButton(const char* text) const;

  protected slots:
    void ItemClicked(const QModelIndex& index);
    void GoUp();
    void DirProperties();
    void OpenDirectory();
    void OpenDirLocation();
    void OpenFile();
    void OpenFileWith();
    void OpenFileLocation();
    void FileProperties();
    void ViewCharts();
    void ExportReport();
    void CopyFiles();
    void MoveFiles();
    void DeleteFiles();

  protected:
    void resizeEvent(QResizeEvent* event) override;

    int CreateSizeView();
    // Fills the view with the shown node's entries; 0 without a shown node.
    int UpdateSizeTree();
    int UpdateStatusLabels();
    // Appends the selected rows to list (named by their whole paths, 1 for a
    // file, 0 for a folder) and their names to names. 0, with a message,
    // when nothing is selected or a path is too long; 0 (logged) when a row
    // is no longer in the tree.
    int InitSelection(ZRK_List<uint32_t>* list, std::vector<std::string>* names);
    // Copy (0) or move (1) of the selection; 1 when the operation ran.
    int DoCopy(int move);
    // After a move or delete: takes out of the tree what the run took from
    // the disk (removed: full paths) among the entries called names and
    // below them, lowering the totals.
    int RemoveSelectedItems(const std::vector<std::string>& removed, const std::vector<std::string>& names);

  private:
    // The entry of the shown node called name, or null.
    tagZRK_SIZE_LIST_ITEM* FindEntry(const QByteArray& name) const;
    // The current selected row's entry when it is of that kind (1000 folder,
    // 1001 file), else null (a missing entry is logged).
    tagZRK_SIZE_LIST_ITEM* CurrentEntry(WPQ_SizeRowKind kind) const;
    // The shown node's full path ("" at the root).
    std::string ShownPath() const;
    // path joined with an entry's name ("" path: the name, a full path).
    static std::string Join(const std::string& path, const char* name);
    void Refill();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_results;
    ZRK_SizeManager* m_manager;
    WPQ_MainWindow* m_mainWindow;
    ZRK_PixmapFactory m_pixmaps;
    const char* m_title;
    ZRK_StatusLabel* m_statusLabel = nullptr;
    QLabel* m_summaryLabel = nullptr;
    ZRK_SizeView* m_sizeView = nullptr;
    uint32_t m_sortOrder = 0;
    ZRK_SizeTree* m_shownNode = nullptr;
    tagZRK_SIZE_LIST_ITEM* m_shownEntry = nullptr;
    QToolButton* m_charts = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_move = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_close = nullptr;
    QBoxLayout* m_mainLayout;   // the dialog's, top to bottom
    QBoxLayout* m_buttonLayout; // the button row, inside the main layout
};
