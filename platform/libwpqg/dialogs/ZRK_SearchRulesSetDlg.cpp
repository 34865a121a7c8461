/*
 * Edits a private copy of the caller's rule set, so cancelling leaves the original untouched until
 * UpdateSet is called. m_current ties the editor to one list of m_work by name, and an empty
 * m_current means that the editor has nothing to store. A change of the selected name runs
 * NameChanged, which stores the old list's edits before it loads the next. Adding, renaming and
 * deleting change m_work first and then call Refill, which rebuilds the names and loads the chosen
 * list.
 */
#include "dialogs/ZRK_SearchRulesSetDlg.h"

#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "widgets/ZRK_SearchRules.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_SearchRulesSetDlg::ZRK_SearchRulesSetDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                             ZRK_ConfigObj* options, const char* title, const char* itemName)
    : QDialog(parent), m_userConfig(userConfig), m_itemName(Text(itemName && *itemName ? itemName : "Filter")),
      m_work(userConfig)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Custom File Filters", "filter_all_16px.png");
    auto* row = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    m_names = new QListWidget(this);
    m_names->setStyleSheet(WPQ_Style::kTreeWidgetSelection);
    m_names->setMaximumWidth(220);
    left->addWidget(m_names, 1);
    auto* add = new QPushButton(WPQ_Style::Icon("add_blue_16px.png"), "New ...", this);
    m_rename = new QPushButton("Rename ...", this);
    m_delete = new QPushButton(WPQ_Style::Icon("delete_16px.png"), "Delete", this);
    for (QPushButton* b : {add, m_rename, m_delete})
        left->addWidget(b);
    row->addLayout(left);
    m_rules = new ZRK_SearchRules(this, config, userConfig, options, nullptr, "Rules of the Filter", 1, 0);
    row->addWidget(m_rules, 1);
    layout->addLayout(row, 1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    connect(m_names, &QListWidget::currentTextChanged, this, &ZRK_SearchRulesSetDlg::NameChanged);
    connect(add, &QPushButton::clicked, this, [this] {
        // The count gives only a starting text: with two lists it proposes "Filter 3". AddList
        // still checks the entered name for duplicates.
        QString name = AskName("New " + m_itemName, m_itemName + " " + QString::number(m_work.Count() + 1));
        if (!name.isEmpty()) AddList(name.toUtf8().constData());
    });
    connect(m_rename, &QPushButton::clicked, this, [this] {
        QString name = AskName("Rename " + m_itemName, m_current);
        if (!name.isEmpty()) RenameList(name.toUtf8().constData());
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (WPQ_Prompter::Question(this, "Warning", "Delete the " + m_itemName.toLower() + " \"" + m_current + "\"?"))
            DeleteList();
    });
    resize(820, 520);
}

QString ZRK_SearchRulesSetDlg::AskName(const QString& title, const QString& initial)
{
    ZRK_EntryDlg entry(this, title.toUtf8().constData(), 0);
    entry.AddEntry("Name:", initial.toUtf8().constData(), 130);
    char name[260];
    // Cancelling and a failed read both give an empty string, and trimming makes a name of blanks
    // empty too. The button handlers treat all three as nothing to do.
    if (entry.exec() != QDialog::Accepted || !entry.GetData(0, name, sizeof name)) return QString();
    return QString::fromUtf8(name).trimmed();
}

int ZRK_SearchRulesSetDlg::FillDialog(ZRK_SearchRuleSet* set)
{
    if (!set || !m_work.SetContent(set)) return 0;
    Refill(m_work.GetHead() && m_work.GetHead()->GetName() ? Text(m_work.GetHead()->GetName()) : QString());
    return 1;
}

// The editor's edits go into the working set before another list is shown.
void ZRK_SearchRulesSetDlg::Keep()
{
    // With m_current empty the editor shows no list, or one that was just removed or replaced, so
    // nothing may be written.
    if (!m_current.isEmpty()) m_rules->UpdateSearchOperation();
}

void ZRK_SearchRulesSetDlg::Refill(const QString& select)
{
    // Clearing the list and setting the current row would emit currentTextChanged and run
    // NameChanged on half-built rows. The signals stay blocked until the rows are complete, and
    // NameChanged is then called once by hand.
    QSignalBlocker hold(m_names);
    m_names->clear();
    for (auto* item = m_work.GetHead(); item; item = item->GetNext()) {
        auto* row = new QListWidgetItem(WPQ_Style::Icon("filter_16px.png"), Text(item->GetName()), m_names);
        if (row->text() == select) m_names->setCurrentItem(row);
    }
    hold.unblock();
    // Must come before NameChanged, whose Keep would otherwise store the editor's old contents
    // after the set has changed.
    m_current.clear();
    NameChanged();
}

void ZRK_SearchRulesSetDlg::NameChanged()
{
    // Has to run while m_current still names the list being left.
    Keep();
    QListWidgetItem* row = m_names->currentItem();
    ZRK_SearchRuleList* list = nullptr;
    m_current = row ? row->text() : QString();
    // Without a current row the list stays null, which disables the editor, Rename and Delete.
    if (row) m_work.GetRuleList(row->text().toUtf8().constData(), &list);
    m_rules->SetRuleList(list);
    m_rules->UpdateWidget();
    m_rules->setEnabled(list != nullptr);
    m_rename->setEnabled(list != nullptr);
    m_delete->setEnabled(list != nullptr);
}

int ZRK_SearchRulesSetDlg::AddList(const char* name)
{
    if (!name || !*name || m_work.IsRuleListExists(name)) {
        WPQ_Prompter::Information(this, "Enter a name that no other " + m_itemName.toLower() + " has.");
        return 0;
    }
    // The edits of the shown list are stored now because Refill clears m_current, after which Keep
    // does nothing.
    Keep();
    m_current.clear();
    ZRK_SearchRuleList empty(m_userConfig);
    if (!m_work.AddRuleList(name, &empty)) return 0;
    Refill(Text(name));
    return 1;
}

int ZRK_SearchRulesSetDlg::RenameList(const char* name)
{
    if (m_current.isEmpty() || !name || !*name) return 0;
    // Tested before the duplicate check, since a list's own name already exists and would be
    // refused.
    if (Text(name) == m_current) return 1;
    if (m_work.IsRuleListExists(name)) {
        WPQ_Prompter::Information(this, "Enter a name that no other " + m_itemName.toLower() + " has.");
        return 0;
    }
    Keep();
    auto* item = m_work.GetListItem(m_current.toUtf8().constData());
    if (!item || !item->SetName(name)) return 0;
    m_current.clear();
    Refill(Text(name));
    return 1;
}

int ZRK_SearchRulesSetDlg::DeleteList()
{
    if (m_current.isEmpty()) return 0;
    QString gone = m_current;
    // Cleared before the deletion so that no later Keep writes into the removed list; the copy in
    // gone still supplies the name.
    m_current.clear();
    if (!m_work.DeleteRuleList(gone.toUtf8().constData())) return 0;
    Refill(m_work.GetHead() ? Text(m_work.GetHead()->GetName()) : QString());
    return 1;
}

int ZRK_SearchRulesSetDlg::UpdateSet(ZRK_SearchRuleSet* set)
{
    // Edits of the list on screen are otherwise stored only on a switch of lists, so they would be
    // missing from the result.
    Keep();
    return set && set->SetContent(&m_work);
}
