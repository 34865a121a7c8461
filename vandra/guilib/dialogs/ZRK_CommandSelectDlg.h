#pragma once
// The small modal dialog that picks one classification command of a user
// configuration and gives back its id and name ("File Classification
// Commands"). "Select" (or a double click, or Enter) takes the current row;
// with none it says "Select a command" and stays open.
//
// Use: construct on the stack, UpdateDialog(), optionally SelectCommand(id)
// to start on a command, exec, and when it returns 1 GetData(&id, name,
// size). It borrows the user configuration. GUI thread only.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <QDialog>

#include <cstdint>

class QBoxLayout;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class ZRK_ClsConfigUser;

class ZRK_CommandSelectDlg : public QDialog, public ZRK_Object
{
    Q_OBJECT

  public:
    ZRK_CommandSelectDlg(QWidget* parent, ZRK_ClsConfigUser* user);
    ~ZRK_CommandSelectDlg() override;

    // Lists the commands of the user configuration in their order; 1.
    int UpdateDialog();
    // Makes the row of the command with that id current, selected and
    // visible. Rows are matched through the first command of their name.
    // 1, also when no row matched.
    int SelectCommand(uint32_t id);
    // The chosen command: its id, and its name copied whole into name (size
    // bytes). 0, with nothing written, while nothing was chosen or when the
    // name does not fit.
    int GetData(uint32_t* id, char* name, uint32_t size);

    QTreeWidget* GetCommandList() const { return m_list; }
    QToolButton* GetSelectButton() const { return m_select; }
    QToolButton* GetCancelButton() const { return m_cancel; }

  protected slots:
    void ItemClicked(QTreeWidgetItem*, int);
    void Accept();

  protected:
    int CreateCommandList();
    int UpdateCommandList();

  private:
    // Takes the current row as the choice and accepts; 0 when no row is
    // current and selected.
    int Choose();

    ZRK_ClsConfigUser* m_user;
    QTreeWidget* m_list = nullptr;
    uint32_t m_chosenId = 0xFFFFFFFF;
    char m_chosenName[ZRK_NAME_SIZE] = {};
    QToolButton* m_select;
    QToolButton* m_cancel;
    QBoxLayout* m_layout;
};
