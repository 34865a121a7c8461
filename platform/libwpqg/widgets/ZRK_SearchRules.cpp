/*
 * Edits a tree of search rules on the working copy m_work. UpdateWidget copies the caller's list
 * in, and UpdateSearchOperation copies the result back. Each tree row carries a pointer to its
 * rule, and the selected row decides which rule or group the buttons and the logic controls act
 * on. Every successful edit changes m_work first, then calls Rebuild to make all rows anew, then
 * emits RulesChanged. Rows must not outlive a deleted rule, so a change to m_work needs a Rebuild
 * before the selection is used again.
 */
#include "widgets/ZRK_SearchRules.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "widgets/WPQ_RuleEditDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{
// The item data role under which a row keeps the pointer to its rule; SelectedRule reads it back.
constexpr int kRuleRole = Qt::UserRole;
}

ZRK_SearchRules::ZRK_SearchRules(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                 ZRK_ConfigObj* options, ZRK_SearchRuleList* rules, const char* title, int withLogic,
                                 int readOnly)
    : QWidget(parent), m_config(config), m_userConfig(userConfig), m_options(options), m_target(rules),
      m_work(userConfig), m_factory(std::make_unique<ZRK_SearchRuleFactory>(userConfig, 1)), m_withLogic(withLogic)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(Text(title && *title ? title : "Rules"), this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    m_tree = NewList(box, {"Rule"}, false);
    m_tree->setRootIsDecorated(true);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);
    auto* logic = new QHBoxLayout();
    logic->addWidget(new QLabel("Files must match:", box));
    m_logic = new QComboBox(box);
    AddCode(m_logic, "every rule of the group", 1);
    AddCode(m_logic, "any rule of the group", 0);
    logic->addWidget(m_logic);
    m_negative = new QCheckBox("Admit the files that do not match", box);
    logic->addWidget(m_negative);
    logic->addStretch(1);
    layout->addLayout(logic);
    auto* buttons = new QHBoxLayout();
    m_add = new QPushButton(WPQ_Style::Icon("add_blue_16px.png"), "Add Rule ...", box);
    m_addGroup = new QPushButton(WPQ_Style::Icon("add_blue_16px.png"), "Add Group", box);
    m_edit = new QPushButton(WPQ_Style::Icon("options_16px.png"), "Edit ...", box);
    m_delete = new QPushButton(WPQ_Style::Icon("delete_16px.png"), "Delete", box);
    for (QPushButton* b : {m_add, m_addGroup, m_edit, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    for (QWidget* w : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_addGroup), static_cast<QWidget*>(m_edit),
                       static_cast<QWidget*>(m_delete)})
        w->setVisible(!readOnly);
    m_logic->setEnabled(!readOnly);
    m_negative->setEnabled(!readOnly);
    connect(m_add, &QPushButton::clicked, this, &ZRK_SearchRules::AddRule);
    connect(m_addGroup, &QPushButton::clicked, this, &ZRK_SearchRules::AddGroup);
    connect(m_edit, &QPushButton::clicked, this, &ZRK_SearchRules::EditRule);
    connect(m_delete, &QPushButton::clicked, this, &ZRK_SearchRules::DeleteRule);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &ZRK_SearchRules::SelectionChanged);
    // The Edit button is hidden when read-only, but a double click still arrives, so it needs its
    // own check.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this, readOnly] {
        if (!readOnly) EditRule();
    });
    connect(m_logic, &QComboBox::currentIndexChanged, this, &ZRK_SearchRules::LogicChanged);
    connect(m_negative, &QCheckBox::toggled, this, &ZRK_SearchRules::LogicChanged);
    // Runs last because it fills the tree and sets the state of the buttons and logic controls
    // made above.
    UpdateWidget();
}

ZRK_SearchRules::~ZRK_SearchRules() = default;

void ZRK_SearchRules::SetRuleList(ZRK_SearchRuleList* rules)
{
    m_target = rules;
}

int ZRK_SearchRules::UpdateWidget()
{
    // Cleared first, so that without a target the editor shows an empty list instead of the former
    // rules.
    m_work.ClearAll();
    if (m_target) m_work.SetContent(m_target);
    Rebuild(nullptr);
    return 1;
}

int ZRK_SearchRules::UpdateSearchOperation()
{
    // Copies the content, so m_work stays as it is and editing can go on after a write. Without a
    // target the result is 0.
    return m_target ? m_target->SetContent(&m_work) : 0;
}

// For a nested list named "Docs" that needs any rule and is negative, this gives "Docs: Any rule
// of this group, inverted: files that do not match". The top list is shown without its name.
QString ZRK_SearchRules::GroupText(const ZRK_SearchRuleList* list, bool top)
{
    QString text = list->GetRuleLogic() ? "Every rule" : "Any rule";
    text += top ? " below" : " of this group";
    if (list->IsNegative()) text += ", inverted: files that do not match";
    if (!top && list->GetRuleName()[0]) text = QString::fromUtf8(list->GetRuleName()) + ": " + text;
    return text;
}

void ZRK_SearchRules::AddItems(QTreeWidgetItem* parent, ZRK_SearchRuleList* list, ZRK_SearchRule* select)
{
    for (auto* item = list->GetRuleList()->GetHead(); item; item = item->GetNext()) {
        ZRK_SearchRule* rule = item->GetValue();
        auto* row = new QTreeWidgetItem(parent);
        row->setData(0, kRuleRole, QVariant::fromValue(static_cast<void*>(rule)));
        if (rule->GetRuleType() == ZRK_RULE_NESTED) {
            auto* group = static_cast<ZRK_SearchRuleList*>(rule);
            row->setText(0, GroupText(group, false));
            row->setIcon(0, WPQ_Style::Icon("filter_all_16px.png"));
            // Recurses with the group's row as parent, so the tree is as deep as the lists are
            // nested.
            AddItems(row, group, select);
        } else {
            char text[4096] = "";
            rule->BuildDescription(text, sizeof text);
            row->setText(0, QString::fromUtf8(text));
            row->setIcon(0, WPQ_Style::Icon("filter_16px.png"));
        }
        // Compared by address: select must be a rule inside m_work, not a copy of it.
        if (rule == select) m_tree->setCurrentItem(row);
    }
}

void ZRK_SearchRules::Rebuild(ZRK_SearchRule* select)
{
    // Clearing and filling the tree would otherwise report selection changes while rows are half
    // built. The signals held back are made up for by the one call to SelectionChanged at the end.
    QSignalBlocker hold(m_tree);
    m_tree->clear();
    auto* top = new QTreeWidgetItem(m_tree);
    top->setData(0, kRuleRole, QVariant::fromValue(static_cast<void*>(&m_work)));
    top->setText(0, GroupText(&m_work, true) + (m_work.GetRuleCount() ? "" : " (no rule: every file)"));
    top->setIcon(0, WPQ_Style::Icon("filter_all_16px.png"));
    AddItems(top, &m_work, select);
    m_tree->expandAll();
    // The top row becomes current when no rule is to be selected, so that the controls have a
    // group to show.
    if (!select) m_tree->setCurrentItem(top);
    hold.unblock();
    SelectionChanged();
}

ZRK_SearchRule* ZRK_SearchRules::SelectedRule() const
{
    QTreeWidgetItem* row = m_tree->currentItem();
    return row ? static_cast<ZRK_SearchRule*>(row->data(0, kRuleRole).value<void*>()) : nullptr;
}

// The group a new rule goes into: the selected group, or the group of the selected rule.
ZRK_SearchRuleList* ZRK_SearchRules::SelectedGroup() const
{
    ZRK_SearchRule* rule = SelectedRule();
    // With nothing selected the top list is taken, so callers get a group in every case and need
    // no null check.
    if (!rule) return const_cast<ZRK_SearchRuleList*>(&m_work);
    if (rule->GetRuleType() == ZRK_RULE_NESTED) return static_cast<ZRK_SearchRuleList*>(rule);
    return rule->GetParent() ? rule->GetParent() : const_cast<ZRK_SearchRuleList*>(&m_work);
}

void ZRK_SearchRules::SelectionChanged()
{
    ZRK_SearchRule* rule = SelectedRule();
    ZRK_SearchRuleList* group = SelectedGroup();
    const bool top = group == &m_work;
    // Groups have no edit dialog; their logic is changed with the controls below the tree.
    m_edit->setEnabled(rule && rule->GetRuleType() != ZRK_RULE_NESTED);
    m_delete->setEnabled(rule && rule != &m_work);
    // Setting the controls to the group's values would otherwise call LogicChanged, which would
    // rebuild the tree and report a change after a mere click on a row.
    QSignalBlocker a(m_logic), b(m_negative);
    SelectCode(m_logic, group->GetRuleLogic() ? 1 : 0);
    m_negative->setChecked(group->IsNegative());
    // A nested group always shows its logic controls; the top list does so only when the editor
    // was built with withLogic.
    const bool logic = !top || m_withLogic;
    m_logic->setVisible(logic);
    m_negative->setVisible(logic);
}

void ZRK_SearchRules::LogicChanged()
{
    ZRK_SearchRuleList* group = SelectedGroup();
    group->SetRuleLogic(CurrentCode(m_logic));
    group->SetNegative(m_negative->isChecked() ? 1 : 0);
    // The group text shows the logic, so the rows are made anew. The selection moves to the group,
    // even if one of its rules was selected before.
    Rebuild(group == &m_work ? nullptr : group);
    emit RulesChanged();
}

int ZRK_SearchRules::AddToSelectedGroup(ZRK_SearchRule* rule)
{
    ZRK_SearchRuleList* group = SelectedGroup();
    if (!rule) {
        ZRK_SearchRule* made = nullptr;
        // The group creates the nested list through the factory and hands it back in made, so that
        // Rebuild can select the new row.
        if (!group->AddRule(m_factory.get(), ZRK_RULE_NESTED, &made, 0xFFFFFFFF, 0xFFFFFFFF)) return 0;
        Rebuild(made);
    } else {
        if (!group->AddRule(rule, 0xFFFFFFFF, 0xFFFFFFFF)) {
            // The rule was taken from the caller, so it must be destroyed here when the group
            // refuses it.
            rule->Destroy();
            return 0;
        }
        Rebuild(rule);
    }
    emit RulesChanged();
    return 1;
}

void ZRK_SearchRules::AddRule()
{
    WPQ_RuleEditDlg dialog(this, m_factory.get(), nullptr);
    if (dialog.exec() != QDialog::Accepted) return;
    AddToSelectedGroup(dialog.TakeRule());
}

void ZRK_SearchRules::AddGroup()
{
    AddToSelectedGroup(nullptr);
}

void ZRK_SearchRules::EditRule()
{
    ZRK_SearchRule* rule = SelectedRule();
    if (!rule || rule->GetRuleType() == ZRK_RULE_NESTED) return;
    WPQ_RuleEditDlg dialog(this, m_factory.get(), rule);
    if (dialog.exec() != QDialog::Accepted) return;
    std::unique_ptr<ZRK_SearchRule> edited(dialog.TakeRule());
    // The parameters are copied into the existing rule, which keeps its address and its place in
    // the group. The dialog's rule is freed at the end of the method.
    if (edited && rule->CopyParameters(edited.get())) {
        Rebuild(rule);
        emit RulesChanged();
    }
}

void ZRK_SearchRules::DeleteRule()
{
    ZRK_SearchRule* rule = SelectedRule();
    // The top list is m_work itself and has no group to be deleted from.
    if (!rule || rule == &m_work || !rule->GetParent()) return;
    // Read before the delete, since rule must not be used after it. The group is then selected in
    // place of the deleted rule.
    ZRK_SearchRuleList* group = rule->GetParent();
    group->DeleteRule(rule->GetRuleId());
    Rebuild(group == &m_work ? nullptr : group);
    emit RulesChanged();
}
