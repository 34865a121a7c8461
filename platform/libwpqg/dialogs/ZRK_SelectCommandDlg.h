#pragma once
// The choice of commands out of a list (item name the command name, value
// its id): one row each with a check box (or, with multi 0, one row to
// select), and above the buttons an option box that the caller fills
// (optionBox; hidden while it has no entries). OK carries the caller's text
// and icon and is refused while nothing is chosen. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QTreeWidget;

class ZRK_SelectCommandDlg : public QDialog
{
    Q_OBJECT

  public:
    // icon: a resource (":/images/play_16px.png" or a bare name) for the
    // title and the OK button; multi 1 lets several commands be chosen.
    ZRK_SelectCommandDlg(QWidget* parent, const char* title, const char* icon, const char* buttonText, int multi);

    // Lists the commands with icon (may be null) and text above the list
    // (null: none); 1.
    int FillDialog(ZRK_List<uint32_t>* commands, const char* icon, const char* text);
    // Appends the chosen commands (name, id) in list order; 0 when none.
    int GetSelectedCommands(ZRK_List<uint32_t>* list) const;

    QTreeWidget* GetList() const { return m_list; }

    // The caller's extra options; its current index is read after exec.
    QComboBox* optionBox;

    void accept() override;

  private:
    int m_multi;
    QLabel* m_text;
    QTreeWidget* m_list;
};
