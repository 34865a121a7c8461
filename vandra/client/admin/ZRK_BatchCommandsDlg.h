#pragma once
// The batch classification commands of the connected server ("Batch File
// Classification Commands"): one row per batch command (its servers, shares
// and commands counted, its state), to add, edit, delete and delete all, and
// a double click opens the run dialog of one (ZRK_BatchProcessDlg). The
// name in column 1 names the batch command in every request; column 0
// holds its id under Qt::UserRole.
//
// The list is read from the server again after every add, edit, delete and
// delete all, and after the run dialog closes; also after a delete of
// several rows that stopped at a failure, so the rows are always the
// server's. A failed request is logged at level 5 with its reason.
//
// Use: construct on the caller's stack, FillDialog (0: the list could not be
// read; do not exec), exec, destroy. Requests go through the session's
// connection (ZRK_ClnRequestDlg); the configurations are borrowed for the
// batch-command editor and the run dialog. GUI thread only.
#include "admin/ZRK_ClnRequestDlg.h"

#include <cstdint>

class QContextMenuEvent;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_BatchCommand;
class ZRK_CommandsView;
class ZRK_StatusLabel;

class ZRK_BatchCommandsDlg : public ZRK_ClnRequestDlg
{
    Q_OBJECT

  public:
    ZRK_BatchCommandsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* user, ZRK_ClnSession* session);

    // The first UpdateCommandsView: 1 when the list was read.
    int FillDialog();
    // Rebuilds the rows from the server. 1, or 0 when the index could not be
    // read (the list is then empty).
    int UpdateCommandsView();
    void ContextMenuEvent(QContextMenuEvent* event);

    // The text of a batch command's ProcessStatus ("INV" for a code out of
    // the table).
    static const char* GetStatusText(uint32_t status);

    ZRK_CommandsView* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  public slots:
    void ItemClicked(QTreeWidgetItem* item, int column);
    void AddCommand();
    void EditCommand();
    void DeleteCommand();
    void DeleteAllCommands();

  private:
    // Runs the batch-command editor over command with title, the server's
    // classification commands to choose from. 1 when accepted and written.
    int RunEditor(ZRK_BatchCommand* command, const char* title);
    // The name of the current row when it is selected (a buffer of 260).
    int GetCurrentName(char* name) const;

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_user;
    ZRK_StatusLabel* m_status;
    ZRK_CommandsView* m_list;
};
