/*
 * Lists the server's batch commands and lets the user add, edit, delete and run them. The dialog
 * changes no row by itself: an action sends its request through Send, then UpdateCommandsView
 * throws the rows away and builds them from a fresh index. Since rows do not survive that, the
 * code carries names, not row pointers, from one request to the next. Adding and editing share
 * RunEditor, which works on a local ZRK_BatchCommand that is sent to the server only after the
 * editor was accepted.
 */
#include "admin/ZRK_BatchCommandsDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "admin/ZRK_BatchProcessDlg.h"
#include "admin/ZRK_CommandsView.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_BatchCommandDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "jobs/ZRK_BatchCommand.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

// Only builds the widgets and sends no request; the rows come with FillDialog. The two
// configurations are kept as plain pointers and must outlive the dialog.
ZRK_BatchCommandsDlg::ZRK_BatchCommandsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* user,
                                           ZRK_ClnSession* session)
    : ZRK_ClnRequestDlg(parent, session), m_config(config), m_user(user)
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle("Batch File Classification Commands");
    auto* layout = new QVBoxLayout(this);

    // A starting text, replaced as soon as the first index has been read.
    m_status = AddStatusLine(layout, ZRK_StatusLabel::kAction, "No Batch File Classification Commands Configured");
    m_list = new ZRK_CommandsView(this);
    m_list->SetColumns({{"", 22},
                        {"Batch File Classification Command", 200},
                        {"Servers", 60},
                        {"Shares", 60},
                        {"Commands", 68},
                        {"Status", 60}});
    // A header text is never cut: a column is at least as wide as its title.
    for (int i = 1; i < m_list->columnCount(); ++i)
        m_list->setColumnWidth(i, qMax(m_list->columnWidth(i), m_list->header()->sectionSizeHint(i)));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_BatchCommandsDlg::ItemClicked);
    AddList(layout, m_list);
    const EditButtons buttons = AddEditButtons(layout, "Close");
    connect(buttons.add, &QToolButton::clicked, this, &ZRK_BatchCommandsDlg::AddCommand);
    connect(buttons.edit, &QToolButton::clicked, this, &ZRK_BatchCommandsDlg::EditCommand);
    connect(buttons.remove, &QToolButton::clicked, this, &ZRK_BatchCommandsDlg::DeleteCommand);
    connect(buttons.close, &QToolButton::clicked, this, &QDialog::accept);

    setMinimumSize(560, 280);
    resize(560, 280);
}

// Shares the table for the task rows of the run dialog, so a state has the same wording in both
// lists: 11 is "Running" here and there.
const char* ZRK_BatchCommandsDlg::GetStatusText(uint32_t status)
{
    return ZRK_BatchProcessDlg::GetTaskStatusText(status);
}

int ZRK_BatchCommandsDlg::FillDialog()
{
    return UpdateCommandsView();
}

int ZRK_BatchCommandsDlg::UpdateCommandsView()
{
    // Cleared before the request, so a failure leaves an empty list and not rows that may be out
    // of date. Clearing also drops the selection, so GetCurrentName returns 0 until a row is
    // selected again.
    m_list->clear();
    ZRK_ConfigObj* received = nullptr;
    if (!Send("reading the batch commands", "ZRK_BatchCommandsDlg::UpdateCommandsView: cannot get batch commands index",
              [&](ZRK_VandraInterface* server) { return server->GetBatchCommandsIndex(&received); }))
        return 0;
    // The reply belongs to this function from here on and is freed on return.
    std::unique_ptr<ZRK_ConfigObj> index(received);
    const uint32_t n = index->GetFieldCount();
    if (n > 0) {
        char text[ZRK_NAME_SIZE];
        // The plural ending depends on the count: 1 gives "1 Batch Classification Command
        // Configured", 2 gives "2 Batch Classification Commands Configured".
        ZRK_Format(text, sizeof text, "%lu Batch Classification Command%s Configured", (unsigned long)n,
                   n == 1 ? "" : "s");
        m_status->SetStatusString(ZRK_StatusLabel::kFilter, text);
    } else {
        m_status->SetStatusString(ZRK_StatusLabel::kInfo, "No Batch File Classification Commands Configured");
    }
    for (uint32_t i = 0; i < n; ++i) {
        ZRK_Field* field = nullptr;
        ZRK_ConfigObj* entry = index->GetFieldByIndex(i, &field) && field ? field->AsConfigObj() : nullptr;
        // A field that is not a nested object describes no batch command and gets no row.
        if (!entry) continue;
        // Declared and reset inside the loop, so no row starts out with the values of the one
        // before it.
        char name[ZRK_NAME_SIZE] = "", hosts[ZRK_NAME_SIZE] = "", shares[ZRK_NAME_SIZE] = "",
             commands[ZRK_NAME_SIZE] = "";
        uint32_t status = 0, id = 0;
        entry->GetTextField("CommandName", name, sizeof name);
        // The three counts are fetched as text because they are only displayed, while the status
        // is needed as a number to look up its wording.
        entry->GetField("HostCount", hosts, sizeof hosts);
        entry->GetField("ShareCount", shares, sizeof shares);
        entry->GetField("CommandCount", commands, sizeof commands);
        entry->GetField("ProcessStatus", &status);
        entry->GetField("CommandId", &id);
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(0, WPQ_Style::Icon("vandrag_16px.png"));
        // The id goes under column 0, but the requests of this dialog identify a batch command by
        // the text in column 1, so that text must stay the exact name.
        row->setData(0, Qt::UserRole, id);
        row->setText(1, QString::fromUtf8(name));
        row->setText(2, QString::fromUtf8(hosts));
        row->setText(3, QString::fromUtf8(shares));
        row->setText(4, QString::fromUtf8(commands));
        row->setText(5, GetStatusText(status));
    }
    return 1;
}

int ZRK_BatchCommandsDlg::GetCurrentName(char* name) const
{
    QTreeWidgetItem* row = m_list->currentItem();
    // Qt keeps the current row apart from the selection, so a row can be current without being
    // highlighted. Requiring both prevents an action on a row that the user does not see as
    // chosen.
    if (!row || !row->isSelected()) return 0;
    // The result of CopyWhole is passed on, so 0 covers both no selected row and a name that could
    // not be copied. The caller's buffer must hold ZRK_NAME_SIZE bytes.
    return WPQ_DialogKit::CopyWhole(row->text(1), name, ZRK_NAME_SIZE);
}

int ZRK_BatchCommandsDlg::RunEditor(ZRK_BatchCommand* command, const char* title)
{
    // The editor receives a pointer to this list, so it is declared before the editor and
    // destroyed after it.
    ZRK_List<uint32_t> commands;
    if (!Send("reading the classification commands", "ZRK_BatchCommandsDlg::AddCommand: cannot get command info list",
              [&](ZRK_VandraInterface* server) { return server->GetCommandInfoList(&commands); }))
        return 0;
    ZRK_BatchCommandDlg editor(this, m_config, m_user, &commands, command, title, ":/images/vandrag_16px.png");
    // The order matters: the editor is filled, then run, and only an accepted one writes its
    // values into command through UpdateCommand. If a step fails or the user cancels, the rest is
    // skipped and 0 tells the caller to send nothing.
    return editor.FillDialog() && editor.exec() == 1 && editor.UpdateCommand() ? 1 : 0;
}

// Works on the current selected row and not on the item passed in; a double click normally makes
// them the same.
void ZRK_BatchCommandsDlg::ItemClicked(QTreeWidgetItem*, int)
{
    char name[ZRK_NAME_SIZE] = "";
    if (!GetCurrentName(name)) return;
    ZRK_BatchProcessDlg run(this, m_config, m_user, m_session, name);
    // On 0 the run dialog may already have ended itself, so it must not be executed.
    if (!run.FillDialog()) return;
    run.exec();
    // The command may have been started, stopped or finished while its dialog was open, so the
    // states shown here are read again.
    UpdateCommandsView();
}

// Asks for a name, checks it, edits a new command and adds it, in that order. Leaving at any step
// before the last request leaves the server's commands as they were.
void ZRK_BatchCommandsDlg::AddCommand()
{
    char name[ZRK_NAME_SIZE] = "";
    if (!ZRK_EntryDlg::AskText(this, "Add Batch File Classification Command", "Command Name:", "", name, sizeof name))
        return;
    // Asked before the editor opens, so the user does not fill in a whole command only to learn
    // that its name is taken.
    uint32_t exists = 0;
    if (!Send("asking whether the name is in use",
              "ZRK_BatchCommandsDlg::AddCommand: Cannot check if batch command exists",
              [&](ZRK_VandraInterface* server) { return server->IsBatchCommandExists(name, &exists); }))
        return;
    if (exists == 1) {
        WPQ_Prompter::Information(this, "The specified batch command name is already in use.");
        return;
    }
    ZRK_BatchCommand command;
    command.SetCommandName(name);
    if (!RunEditor(&command, "Add Batch File Classification Command")) return;
    if (!Send("adding the batch command",
              "ZRK_BatchCommandsDlg::AddCommand: Cannot add batch file classification command",
              [&](ZRK_VandraInterface* server) { return server->AddBatchCommand(name, &command); }))
        return;
    UpdateCommandsView();
}

// Reads the command from the server, edits the local copy and writes it back under the name of the
// selected row. A cancelled editor sends nothing.
void ZRK_BatchCommandsDlg::EditCommand()
{
    char name[ZRK_NAME_SIZE] = "";
    if (!GetCurrentName(name)) {
        WPQ_Prompter::Information(this, "Select a batch command to edit.");
        return;
    }
    // Filled from the server and not from the row, which holds only counts and a state.
    ZRK_BatchCommand command;
    if (!Send("reading the batch command", "ZRK_BatchCommandsDlg::GetCommand: cannot get batch command",
              [&](ZRK_VandraInterface* server) { return server->GetBatchCommand(name, &command); }))
        return;
    if (!RunEditor(&command, "Edit Batch File Classification Command")) return;
    // The row may have been rebuilt meanwhile: its name is read again.
    if (!GetCurrentName(name)) return;
    if (!Send("saving the batch command",
              "ZRK_BatchCommandsDlg::EditCommand: Cannot set batch file classification command",
              [&](ZRK_VandraInterface* server) { return server->SetBatchCommand(name, &command); }))
        return;
    UpdateCommandsView();
}

// Deletes all selected rows, one request each. With A, B and C listed and A and C selected, two
// requests are sent; if the one for A fails, C is not tried.
void ZRK_BatchCommandsDlg::DeleteCommand()
{
    char name[ZRK_NAME_SIZE] = "";
    // Serves only to check that there is a selection to work on; the loop below overwrites name
    // with each selected row's own.
    if (!GetCurrentName(name)) {
        WPQ_Prompter::Information(this, "Select a batch command to delete.");
        return;
    }
    // The rows stay in place during the loop, so the index remains valid while the server's
    // commands disappear. The count and the row are fetched anew on each pass, and no row pointer
    // is used after a request.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (!row->isSelected() || !WPQ_DialogKit::CopyWhole(row->text(1), name, sizeof name)) continue;
        if (!Send("deleting the batch command", "ZRK_BatchCommandsDlg::DeleteCommand: cannot delete batch command",
                  [&](ZRK_VandraInterface* server) { return server->DeleteBatchCommand(name); }))
            break; // the rows after it stay; the list below shows what the server kept
    }
    // Runs after a break too, because some of the selected commands may already be gone from the
    // server.
    UpdateCommandsView();
}

// A single request for all commands, whatever is selected. On failure the rows are left as they
// are.
void ZRK_BatchCommandsDlg::DeleteAllCommands()
{
    if (!Send("deleting every batch command", "ZRK_BatchCommandsDlg::DeleteAllCommands: cannot delete batch commands",
              [](ZRK_VandraInterface* server) { return server->DeleteAllBatchCommands(); }))
        return;
    UpdateCommandsView();
}

void ZRK_BatchCommandsDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    // A local menu is enough, since exec returns only once it is closed. Edit and Delete call the
    // same slots as the buttons and act on the selection, not on the clicked position. Delete All
    // has no button in this dialog.
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("options_16px.png"), "Edit Batch Command ...", this,
                   &ZRK_BatchCommandsDlg::EditCommand);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("close_16px.png"), "Delete Batch Command", this,
                   &ZRK_BatchCommandsDlg::DeleteCommand);
    menu.addAction("Delete All Batch Commands", this, &ZRK_BatchCommandsDlg::DeleteAllCommands);
    menu.exec(event->globalPos());
}
