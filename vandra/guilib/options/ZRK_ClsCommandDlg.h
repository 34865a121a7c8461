#pragma once
// The modal "File Classification Options" dialog of one classification
// command: a list of pages on the left (General, Advanced, Rules, Exclude,
// Actions), the chosen page on the right, "Ok" and "Cancel" below. Used by
// ZRK_ClsDlg only.
//
// Use: construct on the stack with the command, FillDialog(command), exec,
// and only when it returns 1 UpdateCommand(command). Until UpdateCommand the
// command is not touched (the Rules page edits a copy of its rule list), so
// Cancel, Escape or closing the window leave it as it was. "Ok" asks every
// page in order and stays open on the first page that refuses.
//
// It borrows the configurations, the options object (for the rule editor)
// and the command, and frees none of them. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClsCommand;
class ZRK_ClsCommandTab;
class ZRK_ConfigObj;

class ZRK_ClsCommandDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsCommandDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                      ZRK_ClsCommand* command);
    ~ZRK_ClsCommandDlg() override;

    // Every page shows the command; 1.
    int FillDialog(ZRK_ClsCommand* command);
    // Every page writes itself into the command, in page order; 1, or 0 when
    // a page could not write a value whole.
    int UpdateCommand(ZRK_ClsCommand* command);
    // Appends page (a child of the page stack) under name with its icon; 1.
    int AddTab(ZRK_ClsCommandTab* page, const char* iconPath, const char* name);

    // The page of that name, or null.
    ZRK_ClsCommandTab* GetTab(const char* name) const;
    QTreeWidget* GetPageTree() const { return m_tree; }
    QStackedWidget* GetPageStack() const { return m_stack; }
    QToolButton* GetOkButton() const { return m_ok; }
    QToolButton* GetCancelButton() const { return m_cancel; }

  protected slots:
    void Accept();
    void TabSelected(QTreeWidgetItem*, int);

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QTreeWidget* m_tree;
    QStackedWidget* m_stack;
    // The pages in order, named by their page names; the stack owns them.
    ZRK_List<ZRK_ClsCommandTab*> m_pages;
    QToolButton* m_ok;
    QToolButton* m_cancel;
};
