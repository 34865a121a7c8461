/*
 * Moves the report options between a command and six editors, laid out one per grid row. FillTab
 * copies the command's values into the editors and UpdateCommand copies them back. The two lists
 * store their index as the mode, with IndexOf translating on the way in.
 */
#include "options/ZRK_ClsCommandTabO.h"

#include "base/WPQ_DialogKit.h"
#include "commands/ZRK_ClsCommand.h"
#include "options/ZRK_ClsPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using namespace ZRK_ClsPageKit;

ZRK_ClsCommandTabO::ZRK_ClsCommandTabO(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : ZRK_ClsCommandTab(parent), m_config(config), m_userConfig(userConfig), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_title = new QLineEdit(this);
    WPQ_DialogKit::LimitBytes(m_title, ZRK_NAME_SIZE);
    m_levels = NewCount(this, 1, 1000000, 1000000);
    m_items = NewCount(this, 0, 1000000, 1000000);
    // The position of a text is the stored sorting mode, 0 for the first and 3 for the last.
    // Reordering the texts would change what modes already stored mean.
    m_sort = NewList(
        this, {"Disk Space Descending", "File Count Descending", "Disk Space Ascending", "File Count Ascending"});
    m_space = NewList(this, {"Exact File Size", "Actual Size on Disk"});
    m_users = new QCheckBox("Process and Show Files User Names", this);

    QLabel* first = AddRow(m_grid, 0, "Default Report Title:", m_title);
    SetFirstLabelWidth(first);
    AddRow(m_grid, 1, "Max Report Levels:", m_levels);
    AddRow(m_grid, 2, "Max Items Per Level:", m_items);
    AddRow(m_grid, 3, "Sort Results By:", m_sort);
    AddRow(m_grid, 4, "Count Disk Space By:", m_space);
    AddRow(m_grid, 5, "Process User Names:", m_users);
    m_grid->setRowStretch(6, 1);
}

int ZRK_ClsCommandTabO::FillTab(ZRK_ClsCommand* command)
{
    m_title->setText(WPQ_DialogKit::Text(command->GetReportTitle()));
    SetCount(m_levels, command->GetReportLevels());
    SetCount(m_items, command->GetFilesPerClass());
    // For a mode of 4 or more IndexOf gives -1, which clears the selection.
    m_sort->setCurrentIndex(IndexOf(m_sort, command->GetSortingMode()));
    m_space->setCurrentIndex(IndexOf(m_space, command->GetDscMode()));
    m_users->setChecked(command->GetShowUsers() != 0);
    return 1;
}

int ZRK_ClsCommandTabO::UpdateCommand(ZRK_ClsCommand* command)
{
    QByteArray title = m_title->text().toUtf8();
    // Only the title setter's result decides the return value, and the other options are written
    // even when it is 0.
    int written = command->SetReportTitle(title.constData());
    command->SetReportLevels(uint32_t(m_levels->value()));
    command->SetFilesPerClass(uint32_t(m_items->value()));
    if (m_sort->currentIndex() >= 0) command->SetSortingMode(uint32_t(m_sort->currentIndex()));
    if (m_space->currentIndex() >= 0) command->SetDscMode(uint32_t(m_space->currentIndex()));
    command->SetShowUsers(m_users->isChecked() ? 1 : 0);
    return written;
}
