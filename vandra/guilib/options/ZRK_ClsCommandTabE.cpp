/*
 * Keeps the exclude paths as rows of a tree, where the text in column 1 is the page's one record
 * of a path and column 0 holds just an icon. FillTab loads the rows from the command, the three
 * slots change them, and UpdateCommand writes them back. Edits therefore stay on the page until
 * UpdateCommand runs.
 */
#include "options/ZRK_ClsCommandTabE.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_String.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "dialogs/ZRK_InputDlg.h"
#include "engine/WPQ_Product.h"
#include "options/ZRK_ClsPageKit.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

constexpr const char* kDuplicate = "The specified exclude directory already exists.";

QToolButton* NewFolderButton(QWidget* parent, const char* text, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setIcon(WPQ_Style::Icon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(40, 58);
    return button;
}

// Giving the tree as parent appends the row at the bottom and makes the tree its owner, so
// insertion order is row order.
QTreeWidgetItem* NewRow(QTreeWidget* tree, const QString& path, const char* icon)
{
    auto* row = new QTreeWidgetItem(tree);
    row->setIcon(0, WPQ_Style::Icon(icon));
    row->setText(1, path);
    return row;
}

} // namespace

// config is read in the initializer list and not kept, so it must not be null here but need not
// outlive the call.
ZRK_ClsCommandTabE::ZRK_ClsCommandTabE(QWidget* parent, WPQ_Config* config)
    : ZRK_ClsCommandTab(parent), m_localFlag(WPQ_IsServer(config->GetProductType()) ? 0 : 1)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = ZRK_ClsPageKit::NewRows(this, {"", "Exclude Directories"}, {22, 120});
    m_tree->setFocus(Qt::OtherFocusReason);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QVBoxLayout();
    m_add = NewFolderButton(this, "Add", "add_ydir_32px.png");
    m_delete = NewFolderButton(this, "Del", "del_ydir_32px.png");
    buttons->addWidget(m_add, 32);
    buttons->addWidget(m_delete, 32);
    layout->addLayout(buttons, 0);

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsCommandTabE::ExcludeDirClicked);
    connect(m_add, &QToolButton::clicked, this, &ZRK_ClsCommandTabE::AddExcludeDir);
    connect(m_delete, &QToolButton::clicked, this, &ZRK_ClsCommandTabE::DeleteExcludeDir);
}

int ZRK_ClsCommandTabE::AddExcludeItem(const char* path)
{
    // Does not look for duplicates; AddExcludeDir asks IsExcludeDirExists first.
    if (!path || !path[0]) return 0;
    QTreeWidgetItem* row =
        NewRow(m_tree, QString::fromUtf8(path), path[0] == '$' ? "folder_action_16px.png" : "folder_16px.png");
    m_tree->scrollToItem(row);
    return 1;
}

int ZRK_ClsCommandTabE::IsExcludeDirExists(const char* path) const
{
    const QString text = QString::fromUtf8(path);
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->text(1) == text) return 1;
    return 0;
}

int ZRK_ClsCommandTabE::FillTab(ZRK_ClsCommand* command)
{
    // Emptying the tree first lets the page be filled again without listing a folder twice.
    m_tree->clear();
    for (const ZRK_Field* field = command->GetExcludeDirs()->GetFieldList()->GetHead(); field; field = field->GetNext())
        AddExcludeItem(field->GetName());
    return 1;
}

int ZRK_ClsCommandTabE::UpdateCommand(ZRK_ClsCommand* command)
{
    ZRK_ConfigObj* excluded = command->GetExcludeDirs();
    // The old fields go first, so folders deleted on the page disappear from the command and the
    // field order matches the rows.
    excluded->Clear();
    int written = 1;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QByteArray path = m_tree->topLevelItem(i)->text(1).toUtf8();
        // One failed AddField turns the result to 0 for good, but the remaining rows are still
        // written.
        written &= excluded->AddField(path.constData(), "", 1);
    }
    return written;
}

int ZRK_ClsCommandTabE::AskFolder(const char* title, const QString& text, QByteArray* value)
{
    ZRK_InputDlg dialog(this, title, 1, m_localFlag);
    // A null text means a new entry and leaves the dialog unfilled; the edit slot passes the row's
    // text instead.
    if (!text.isNull()) {
        QByteArray bytes = text.toUtf8();
        dialog.FillDialog(bytes.constData());
    }
    char buffer[ZRK_PATH_SIZE] = {};
    // The value is fetched only after the dialog was accepted; on a 0 result *value is untouched.
    if (dialog.exec() != QDialog::Accepted || !dialog.GetInputValue(buffer, sizeof buffer, 0)) return 0;
    *value = QByteArray(buffer);
    return 1;
}

void ZRK_ClsCommandTabE::AddExcludeDir()
{
    QByteArray value;
    if (!AskFolder("Add Exclude Directory", QString(), &value)) return;
    if (IsExcludeDirExists(value.constData()))
        WPQ_Prompter::Information(this, kDuplicate);
    else
        AddExcludeItem(value.constData());
}

void ZRK_ClsCommandTabE::ExcludeDirClicked(QTreeWidgetItem*, int)
{
    QTreeWidgetItem* row = m_tree->currentItem();
    // The row comes from the tree's current item, not from the signal's arguments, and must also
    // be selected.
    if (!row || !row->isSelected()) return;
    QByteArray value;
    if (!AskFolder("Edit Exclude Directory", row->text(1), &value)) return;
    const QString text = QString::fromUtf8(value);
    // An unchanged path has to leave here: IsExcludeDirExists would find this very row and report
    // the folder as its own duplicate.
    if (text == row->text(1)) return;
    if (IsExcludeDirExists(value.constData()))
        WPQ_Prompter::Information(this, kDuplicate);
    else
        row->setText(1, text);
}

void ZRK_ClsCommandTabE::DeleteExcludeDir()
{
    // The surviving paths are copied out before clear, which deletes the items. Going through them
    // in row order keeps the order of the list.
    QStringList kept;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (!m_tree->topLevelItem(i)->isSelected()) kept << m_tree->topLevelItem(i)->text(1);
    m_tree->clear();
    for (const QString& path : kept)
        NewRow(m_tree, path, "folder_16px.png");
}
