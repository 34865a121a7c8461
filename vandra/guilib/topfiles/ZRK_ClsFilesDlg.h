#pragma once
// The top-files dialog: the largest files of one or more classification
// reports (or of a selection of results), largest first, one row per file
// with its type's icon, full name, owner or modification time, size and
// share of the listed bytes. From it the user saves the list as a report
// (HTML, PDF, Excel, text, CSV), exports the selected rows into an SQL table
// or copies them to the clipboard, and opens, locates, inspects, copies,
// moves, compresses or deletes the selected files.
//
// Use: the caller builds and fills a ZRK_ClsFileList, builds this dialog on
// its stack over it, calls FillDialog and runs exec when it returned
// non-zero. The dialog borrows everything it is given: the rows point at
// the list's records, so the list must outlive the dialog; the list is only
// read.
//
// Deviations from the design, where it was unsafe or wrong:
// - Files moved or deleted from the dialog leave its rows (exactly those the
//   manager reports gone; the process dialog lists the failures), and a
//   manager that cannot start says why instead of nothing.
// - The database export binds every value (the SQL manager's ExecuteQuery),
//   takes only a plain table name, writes all rows in one transaction (a
//   failed INSERT leaves no part of the export behind) and shows the
//   database's reason for a failure.
// - Files are acted on by the names their records hold (bytes, whole):
//   names that are not UTF-8 are acted on too.
// - A report file that cannot be written says so in a box ("Cannot save
//   report file - <path>", or "The report file name is too long." for a
//   name the system cannot take) where the design returns without a word:
//   the user would otherwise take the missing file for a saved one.
// - "Explorer" is the desktop's file manager.
//
// GUI thread only.
#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QBoxLayout;
class QContextMenuEvent;
class QToolButton;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClsFileList;
class ZRK_ClsFilesView;
class ZRK_ConfigObj;
class ZRK_PixmapFactory;
struct tagZRK_CLS_FILE;
template <class T> class ZRK_List;

class ZRK_ClsFilesDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsFilesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* user, ZRK_ConfigObj* results,
                    ZRK_PixmapFactory* pixmaps, ZRK_ClsFileList* list);
    ~ZRK_ClsFilesDlg() override;

    // Fills the rows from the list and gives "Close" the focus; 1.
    int FillDialog();
    // The view's context menu at the event's place.
    void FilesContextEvent(QContextMenuEvent* event);

    ZRK_ClsFilesView* GetFilesView() const { return m_view; }
    // "Save", "Copy", "Move", "Delete", "Close".
    QToolButton* GetButton(const char* text) const;
    // The record a row shows (role 32 of column 0).
    static tagZRK_CLS_FILE* RecordOf(const QTreeWidgetItem* row);

  protected slots:
    void FileClicked(QTreeWidgetItem*, int);
    void OpenFileWith();
    void OpenFileLocation();
    void FileProperties();
    void CopyFiles();
    void MoveFiles();
    void CopyFilesGZip();
    void MoveFilesGZip();
    void DeleteFiles();
    void SaveReportPdf();
    void SaveReportHtml();
    void SaveReportText();
    void SaveReportCsv();
    void SaveReportXls();
    void ExportToDatabase();
    void CopyToClipboard();

  protected:
    // Rebuilds every row from the list; 1.
    int UpdateFiles();
    // Appends the selected rows' files (value 1, no id) to list in view
    // order; 0 with "Select one or more files to <action>." when none is.
    int InitSelection(ZRK_List<uint32_t>* list, const char* action, int move);
    // Copy or move, plain or into a zip archive; 1 when the operation ran.
    int DoCopyProcess(int move, int compressed);
    // Saves the whole list in format, asking for the file; 1 when written.
    int SaveReportFile(uint32_t format, const char* extension);
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The current row's record when the row is also selected, else null.
    tagZRK_CLS_FILE* CurrentRecord() const;
    // After a move or delete: the rows of the files the run took away
    // (removed: full paths) go, and the selection is cleared.
    void RemoveGoneRows(const std::vector<std::string>& removed);
    // The texts of a row's second column: the owner ("NA" for none) or the
    // modification time, as the list's reports decide.
    QString SecondColumn(const tagZRK_CLS_FILE* file) const;

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_results;
    ZRK_ClsFileList* m_list;
    QBoxLayout* m_layout;
    ZRK_ClsFilesView* m_view = nullptr;
    ZRK_PixmapFactory* m_pixmaps;
    QToolButton* m_save = nullptr;
    QToolButton* m_copy = nullptr;
    QToolButton* m_move = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_close = nullptr;
    bool m_showUsers = false;
};
