#pragma once
// The named rule lists of a rule set (the custom filters): the list of
// names on the left with New, Rename and Delete, the rule editor of the
// chosen list on the right.
//
// Built as (parent, configuration, user configuration, options, title,
// item name); FillDialog copies the set, UpdateSet writes the edited copy
// back into a set. Nothing is owned. GUI thread only.
#include "rules/ZRK_SearchRuleSet.h"

#include <QDialog>

#include <QString>

class QListWidget;
class QPushButton;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchRules;

class ZRK_SearchRulesSetDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SearchRulesSetDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                          const char* title, const char* itemName);

    // Shows a copy of set; 0 without a set.
    int FillDialog(ZRK_SearchRuleSet* set);
    // Makes set the edited copy; 0 without a set or when it cannot be copied.
    int UpdateSet(ZRK_SearchRuleSet* set);

    QListWidget* GetNames() const { return m_names; }
    ZRK_SearchRules* GetRulesEditor() const { return m_rules; }
    ZRK_SearchRuleSet* GetWorkingSet() { return &m_work; }
    // What the buttons do (names asked through an entry dialog).
    int AddList(const char* name);
    int RenameList(const char* name);
    int DeleteList();

  private:
    void NameChanged();
    void Keep();
    void Refill(const QString& select);
    QString AskName(const QString& title, const QString& initial);

    WPQ_ConfigUser* m_userConfig;
    QString m_itemName;
    ZRK_SearchRuleSet m_work;
    QListWidget* m_names;
    ZRK_SearchRules* m_rules;
    QPushButton* m_rename;
    QPushButton* m_delete;
    QString m_current; // the list the editor shows
};
