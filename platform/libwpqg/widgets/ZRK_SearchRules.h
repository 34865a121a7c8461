#pragma once
// The rule editor: a search rule list shown as a tree (nested lists as
// groups, each rule by its description) with the buttons that add, edit and
// delete rules and groups, and the choice of how the selected list combines
// its rules (every rule or any rule) and whether it admits the files that
// do not match. Every kind of rule and operator is offered (WPQ_RuleEditDlg).
//
// The edits work on a copy of the caller's list: UpdateSearchOperation
// writes them into it, UpdateWidget reads it again, so a Cancel of the
// dialog around the editor leaves the caller's list as it was.
//
// Built as (parent, configuration, user configuration, options, rules,
// title, withLogic, readOnly): withLogic 1 offers the choice of combining
// for the top list too; readOnly 1 shows the rules without the buttons.
// Nothing is owned. GUI thread only.
#include "rules/ZRK_SearchRuleList.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchRuleFactory;

class ZRK_SearchRules : public QWidget
{
    Q_OBJECT

  public:
    ZRK_SearchRules(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                    ZRK_SearchRuleList* rules, const char* title, int withLogic, int readOnly);
    ~ZRK_SearchRules() override;

    // Shows the caller's list again (edits not written are dropped); 1.
    int UpdateWidget();
    // Writes the edits into the caller's list; 0 when a rule cannot be copied.
    int UpdateSearchOperation();
    // Works on another list from now on (then UpdateWidget).
    void SetRuleList(ZRK_SearchRuleList* rules);

    QTreeWidget* GetTree() const { return m_tree; }
    ZRK_SearchRuleList* GetWorkingList() { return &m_work; }
    // Adds a rule (or a group when rule is null) to the selected group, as
    // the buttons do after their dialogs; the rule is taken. 1 on success.
    int AddToSelectedGroup(ZRK_SearchRule* rule);
    void AddRule();
    void AddGroup();
    void EditRule();
    void DeleteRule();

  signals:
    void RulesChanged();

  private:
    void Rebuild(ZRK_SearchRule* select);
    void AddItems(QTreeWidgetItem* parent, ZRK_SearchRuleList* list, ZRK_SearchRule* select);
    ZRK_SearchRule* SelectedRule() const;
    ZRK_SearchRuleList* SelectedGroup() const;
    void SelectionChanged();
    void LogicChanged();
    static QString GroupText(const ZRK_SearchRuleList* list, bool top);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    ZRK_SearchRuleList* m_target;
    ZRK_SearchRuleList m_work;
    std::unique_ptr<ZRK_SearchRuleFactory> m_factory;
    int m_withLogic;
    QTreeWidget* m_tree;
    QComboBox* m_logic;
    QCheckBox* m_negative;
    QPushButton* m_add;
    QPushButton* m_addGroup;
    QPushButton* m_edit;
    QPushButton* m_delete;
};
