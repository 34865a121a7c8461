/*
 * Builds a form from the option mask, loads it from the copy command and writes it back on
 * request. Controls the mask leaves out stay null, and both FillDialog and UpdateCommand skip
 * them, so the command keeps its own values for those options. accept only checks the destination;
 * the command changes when the caller calls UpdateCommand after the dialog was accepted. The
 * metadata and verification boxes are all single bits of one flag word in the command.
 */
#include "dialogs/ZRK_CopyDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_PerformanceFields.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_CopyCommand.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// Why path cannot be the destination; empty when it can. A folder that does
// not exist yet is made by the run (WPQ_FileAction, ZRK_CopyManager), as a
// profile's own action makes its destination: only something that is no
// folder on the way stands against it.
QString RefusalOf(const QString& path)
{
    // A relative path is refused, since it would depend on the program's current directory.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return "Select a destination folder: a full path, beginning with \"/\".";
    QFileInfo at(QDir::cleanPath(path));
    // Climbs to the nearest thing that exists. For /data/new/sub with only /data present it ends
    // at /data, a folder, so the path is accepted; for /data/a.txt/sub it ends at the file a.txt
    // and is refused. exists follows links, so a dangling link needs its own test to stop the
    // climb there instead of passing over it.
    while (!at.exists() && !at.isSymLink() && !at.isRoot())
        at = QFileInfo(at.path());
    if (at.isDir()) return QString();
    return QString("The destination folder cannot be made: %1 is not a folder.").arg(at.filePath());
}

} // namespace

ZRK_CopyDlg::ZRK_CopyDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, ZRK_ConfigObj*, ZRK_CopyCommand* command,
                         const char* title, uint32_t mask)
    : QDialog(parent), m_command(command), m_mask(mask)
{
    // Names the action in the frame, the status text and the OK button; a null or empty title
    // counts as "Copy".
    const char* action = title && *title ? title : "Copy";
    QVBoxLayout* layout = NewFrame(this, action, "file_copy_16px.png");
    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    // Until the caller says how many: the action named by the title.
    m_status->SetStatusString(ZRK_StatusLabel::kInfo,
                              QString("%1 the selected files and folders").arg(action).toUtf8().constData(), 0);
    layout->addWidget(m_status);

    QFormLayout* where = AddGroup(this, layout, "Destination");
    m_destination = new WPQ_PathEdit(this, WPQ_PathKind::Directory, "Destination Folder");
    where->addRow("Folder:", m_destination);
    // The codes 0 to 2 are the command's overwrite modes and are handed to it as they stand.
    if (mask & kExisting) {
        m_existing = new QComboBox(this);
        AddCode(m_existing, "Keep both: the copy gets a new name", 0);
        AddCode(m_existing, "Replace files that are older", 1);
        AddCode(m_existing, "Replace", 2);
        where->addRow("If a file exists:", m_existing);
    }
    // The combined bit stands for both parts: 0x30 shows metadata, verification and performance,
    // while 14 (0x02 + 0x04 + 0x08) shows existing names, metadata and verification but no
    // performance.
    if (mask & (kMetadata | kMetadataAndVerify | kVerify)) {
        QFormLayout* keep = AddGroup(this, layout, "Keep");
        if (mask & (kMetadata | kMetadataAndVerify)) {
            m_attributes = new QCheckBox("Permissions and attributes", this);
            m_times = new QCheckBox("Modification and access times", this);
            m_owner = new QCheckBox("Owner and group (needs the right to change owners)", this);
            m_acl = new QCheckBox("Access control lists", this);
            m_xattrs = new QCheckBox("Extended attributes", this);
            for (QCheckBox* box : {m_attributes, m_times, m_owner, m_acl, m_xattrs})
                keep->addRow(box);
        }
        if (mask & (kVerify | kMetadataAndVerify)) {
            m_verify = new QCheckBox("Verify every copy (size and SHA-256)", this);
            keep->addRow(m_verify);
        }
    }
    if (mask & kPerformance) m_speed.Add(this, layout);
    layout->addStretch(1);
    AddLine(this, layout);
    QDialogButtonBox* buttons = AddOkCancel(this, layout, action);
    buttons->button(QDialogButtonBox::Ok)->setIcon(WPQ_Style::Icon("file_copy_16px.png"));
    setMinimumWidth(520);
    FillDialog();
}

void ZRK_CopyDlg::FillDialog()
{
    // Without a command the form keeps its initial state, and UpdateCommand returns 0.
    if (!m_command) return;
    m_destination->SetPath(Text(m_command->GetDestDir()));
    uint32_t flags = m_command->GetCopyMetaData();
    if (m_existing) SelectCode(m_existing, m_command->GetOverwriteMode());
    if (m_attributes) m_attributes->setChecked(flags & ZRK_COPY_ATTRIBUTES);
    if (m_times) m_times->setChecked(flags & ZRK_COPY_TIMESTAMPS);
    if (m_owner) m_owner->setChecked(flags & ZRK_COPY_OWNER);
    // The access control list box stands for the DACL bit and the extended attributes box for the
    // SACL bit; UpdateCommand must keep the same pairs.
    if (m_acl) m_acl->setChecked(flags & ZRK_COPY_DACL);
    if (m_xattrs) m_xattrs->setChecked(flags & ZRK_COPY_SACL);
    if (m_verify) m_verify->setChecked(flags & ZRK_COPY_VERIFY);
    m_speed.Show(m_command);
}

void ZRK_CopyDlg::accept()
{
    // The file system is looked at when OK is pressed; on a refusal the dialog stays open with its
    // entries.
    const QString refusal = RefusalOf(m_destination->GetPath());
    if (!refusal.isEmpty()) {
        WPQ_Prompter::Information(this, refusal);
        return;
    }
    QDialog::accept();
}

int ZRK_CopyDlg::UpdateCommand()
{
    if (!m_command) return 0;
    QByteArray dest = m_destination->GetPath().toUtf8();
    // The destination goes first because it is the step that can fail; returning here leaves
    // flags, overwrite mode and performance untouched.
    if (!m_command->SetDestDir(dest.constData())) return 0;
    // Starts from the command's current flags so that bits without a box survive. If attributes
    // and verify are set, no verify box is shown and attributes is unchecked, verify alone
    // remains.
    uint32_t flags = m_command->GetCopyMetaData();
    auto set = [&flags](QCheckBox* box, uint32_t bit) {
        if (box) flags = box->isChecked() ? (flags | bit) : (flags & ~bit);
    };
    set(m_attributes, ZRK_COPY_ATTRIBUTES);
    set(m_times, ZRK_COPY_TIMESTAMPS);
    set(m_owner, ZRK_COPY_OWNER);
    set(m_acl, ZRK_COPY_DACL);
    set(m_xattrs, ZRK_COPY_SACL);
    set(m_verify, ZRK_COPY_VERIFY);
    m_command->SetCopyMetaData(flags);
    if (m_existing) m_command->SetOverwriteMode(CurrentCode(m_existing));
    m_speed.Update(m_command);
    return 1;
}
