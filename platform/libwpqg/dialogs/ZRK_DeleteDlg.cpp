/*
 * Asks for confirmation of a delete and edits the options the mask selects. The constructor builds
 * the controls and then loads them from the command; UpdateCommand, called by the caller after
 * acceptance, writes them back. Options without a control stay null and are skipped in both
 * directions, leaving the command's values alone.
 */
#include "dialogs/ZRK_DeleteDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_PerformanceFields.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_DelCommand.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_DeleteDlg::ZRK_DeleteDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_ConfigObj*, ZRK_DelCommand* command,
                             uint32_t mask)
    : QDialog(parent), m_command(command)
{
    QVBoxLayout* layout = NewFrame(this, "Delete", "file_delete_16px.png");
    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    m_status->SetStatusString(ZRK_StatusLabel::kBusy, "The selected files will be deleted. Are you sure?", 0);
    layout->addWidget(m_status);
    // The group is made only if it will have a row. Mask 14 (0x02 + 0x04 + 0x08) shows empty
    // folders, wiping and performance; 16 shows wiping and performance.
    if (mask & (kEmptyFolders | kWipe | kWipeAndPerformance)) {
        QFormLayout* how = AddGroup(this, layout, "Delete");
        if (mask & kEmptyFolders) {
            m_emptyFolders = new QCheckBox("Remove the folders that are left empty", this);
            how->addRow(m_emptyFolders);
        }
        if (mask & (kWipe | kWipeAndPerformance)) {
            m_wipe = new QCheckBox("Overwrite the contents before deleting", this);
            m_wipeMode = new QComboBox(this);
            AddCode(m_wipeMode, "With zeros", 0);
            AddCode(m_wipeMode, "With random bytes", 1);
            how->addRow(m_wipe);
            how->addRow("Overwrite:", m_wipeMode);
            connect(m_wipe, &QCheckBox::toggled, m_wipeMode, &QComboBox::setEnabled);
        }
    }
    if (mask & (kPerformance | kWipeAndPerformance)) m_speed.Add(this, layout);
    layout->addStretch(1);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, "Delete");
    buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon("file_delete_16px.png"));
    // An auto-default button can become the default when it gets the focus, which would let Return
    // confirm the delete.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setFocus(Qt::OtherFocusReason);
    setMinimumWidth(480);
    if (!m_command) return;
    if (m_emptyFolders) m_emptyFolders->setChecked(m_command->GetDeleteEmptyDirs());
    if (m_wipe) {
        m_wipe->setChecked(m_command->GetWipe());
        // Set by hand because setChecked emits toggled only on a change: a box that is unchecked
        // and stays so would leave the mode enabled.
        m_wipeMode->setEnabled(m_command->GetWipe());
        // Any mode other than 0 is shown as random bytes, and is written back as 1.
        SelectCode(m_wipeMode, m_command->GetWipeMode() ? 1 : 0);
    }
    m_speed.Show(m_command);
}

int ZRK_DeleteDlg::UpdateCommand()
{
    if (!m_command) return 0;
    if (m_emptyFolders) m_command->SetDeleteEmptyDirs(m_emptyFolders->isChecked() ? 1 : 0);
    if (m_wipe) {
        m_command->SetWipe(m_wipe->isChecked() ? 1 : 0);
        // The mode is stored even when wiping is off, so the choice is kept in the command.
        m_command->SetWipeMode(CurrentCode(m_wipeMode));
    }
    m_speed.Update(m_command);
    return 1;
}
