#pragma once
// A page of the options dialog of a classification command
// (ZRK_ClsCommandDlg). The dialog shows the page of a command (FillTab),
// asks every page whether it may accept (Validate: a page that refuses has
// told the user why, through the prompter) and, once accepted, has every page
// write itself into a command (UpdateCommand). A page writes only the fields
// it shows. GUI thread only.
#include "ZRK_Object.h"
#include "base/WPQ_Prompter.h"

#include <QWidget>

class QLineEdit;
class ZRK_ClsCommand;

class ZRK_ClsCommandTab : public QWidget, public ZRK_Object
{
    Q_OBJECT

  public:
    explicit ZRK_ClsCommandTab(QWidget* parent);

    // 1 when the dialog may accept with the page as it is.
    virtual int Validate() { return 1; }
    // Shows the command's settings; 1.
    virtual int FillTab(ZRK_ClsCommand* command) = 0;
    // Writes the page into command; 1, or 0 when a value could not be
    // written whole.
    virtual int UpdateCommand(ZRK_ClsCommand* command) = 0;

  protected:
    // Asks for a folder (kind Directory) or a program (kind Program) with the
    // desktop's chooser, which opens in the user's folder (else at "/"), and
    // puts the chosen path in its normal form into field. 1 when a path was
    // chosen and fits the field; a cancelled chooser changes nothing.
    int ChoosePathInto(QLineEdit* field, WPQ_PathKind kind, const char* title, const char* filter = nullptr);
};
