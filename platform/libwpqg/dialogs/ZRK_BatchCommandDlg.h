#pragma once
// The editor of a batch command: which classification commands it runs
// (checked out of the server's commands), over which network shares (a tree
// of servers and their shares, "//host/share"), and whether it writes one
// report per server or one per share. The name is the command's and is not
// changed here.
//
// FillDialog shows the command; UpdateCommand, after an accepted exec,
// replaces its commands, servers and shares (its run state stays). OK is
// refused without a command or a share. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_BatchCommand;

class ZRK_BatchCommandDlg : public QDialog
{
    Q_OBJECT

  public:
    // commands: the server's classification commands (item name the command
    // name, value its id); icon: a resource for the title.
    ZRK_BatchCommandDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_List<uint32_t>* commands,
                        ZRK_BatchCommand* command, const char* title, const char* icon);

    // 0 without a command to edit.
    int FillDialog();
    // 1 when the batch command holds the dialog's commands and shares.
    int UpdateCommand();

    // Adds a share by its network path ("//host/share", "smb://host/share";
    // its server is added with it); 0 when it is not one or is listed.
    int AddShare(const QString& path);
    int DeleteSelected();

    QTreeWidget* GetCommands() const { return m_commands; }
    QTreeWidget* GetShares() const { return m_shares; }
    QComboBox* GetModeBox() const { return m_mode; }

    void accept() override;

  private:
    QTreeWidgetItem* HostRow(const QString& host, bool create);
    void AskShare();

    ZRK_List<uint32_t>* m_commandList;
    ZRK_BatchCommand* m_command;
    QLabel* m_name;
    QComboBox* m_mode;
    QTreeWidget* m_commands;
    QTreeWidget* m_shares;
};
