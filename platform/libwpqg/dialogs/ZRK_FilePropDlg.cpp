/*
 * Shows the metadata of one path as rows of label and value. Init does the reading: a statx call
 * decides the kind of object and supplies size, times and ids, and further calls add the link
 * target, folder content, names and attributes. Each result goes through AddRow, which stores it
 * in a label that GetValue can find again. Init appends rows without removing earlier ones, so one
 * dialog serves one path.
 */
#include "dialogs/ZRK_FilePropDlg.h"

#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_FileAttributes.h"
#include "base/WPQ_OwnerNames.h"
#include "base/WPQ_Style.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace WPQ_DialogKit;

namespace
{

// From 1024 bytes up the exact count follows in brackets; for 1023 the formatted size stands
// alone.
QString SizeText(uint64_t bytes)
{
    char size[260], count[260];
    ZRK_FormatSize(bytes, size, sizeof size);
    ZRK_FormatCount(bytes, count, sizeof count);
    return bytes < 1024 ? QString::fromUtf8(size) : QString("%1 (%2 bytes)").arg(size, count);
}

QString TimeText(const struct statx_timestamp& t)
{
    char text[64];
    ZRK_FormatAbsTime(ZRK_UnixToAbsTime(t.tv_sec, t.tv_nsec), text, sizeof text);
    return QString::fromUtf8(text);
}

// The mask starts at the owner's read bit and moves right through the nine bits, so mode 0644
// gives "rw-r--r-- (0644)". Set-user-ID, set-group-ID and sticky bits appear only in the octal
// part: 04755 gives "rwxr-xr-x (4755)".
QString Permissions(mode_t mode)
{
    const char* marks = "rwxrwxrwx";
    QString text;
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400 >> i)) ? QChar(marks[i]) : QChar('-');
    return QString("%1 (%2)").arg(text).arg(mode & 07777, 4, 8, QChar('0'));
}

} // namespace

ZRK_FilePropDlg::ZRK_FilePropDlg(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Properties", "options_16px.png");
    auto* head = new QHBoxLayout();
    m_icon = new QLabel(this);
    m_name = new QLabel(this);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_name->setWordWrap(true);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    head->addWidget(m_icon);
    head->addWidget(m_name, 1);
    layout->addLayout(head);
    AddLine(this, layout);
    m_rows = new QFormLayout();
    m_rows->setLabelAlignment(Qt::AlignLeft);
    m_rows->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_rows);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void ZRK_FilePropDlg::AddRow(const QString& label, const QString& value)
{
    // A long path is shortened in its middle (the whole text is the tool tip),
    // so the dialog stays on a small screen.
    auto* text = new QLabel(fontMetrics().elidedText(value, Qt::ElideMiddle, 620), this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The object name is the key GetValue searches by, so a label must stay unique within the
    // dialog.
    text->setObjectName(label);
    text->setToolTip(value);
    m_rows->addRow(label + ":", text);
}

QString ZRK_FilePropDlg::GetValue(const QString& label) const
{
    auto* text = findChild<QLabel*>(label);
    // The tool tip is read because the visible text may have been shortened.
    return text ? text->toolTip() : QString();
}

int ZRK_FilePropDlg::Init(const char* path, int)
{
    struct statx sx;
    if (!path || !*path ||
        statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        uint32_t err = ZRK_ErrorFromErrno();
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_FilePropDlg::Init: cannot read the properties of - %s "
                                                  "(ERR:%lu)",
                                                  path ? path : "", (unsigned long)err);
        return 0;
    }
    const QString full = QString::fromUtf8(path);
    // "/home/a" splits into name "a" and location "/home". For "/a" the slash is at 0, so the
    // location falls back to "/", and the root itself keeps "/" as its name.
    const int slash = full.lastIndexOf('/');
    const QString name = slash >= 0 && full.size() > 1 ? full.mid(slash + 1) : full;
    const bool folder = S_ISDIR(sx.stx_mode);
    setWindowTitle(name + " - Properties");
    m_name->setText(name);
    m_icon->setPixmap(WPQ_Style::Pixmap(folder ? "folder_32px.png" : "file_32px.png", 32, this));

    // Since statx did not follow links, a link to a folder is shown as a link. A regular file's
    // type comes from its name alone, which keeps the file unopened.
    QString type;
    if (folder)
        type = "Folder";
    else if (S_ISLNK(sx.stx_mode))
        type = "Symbolic link";
    else if (S_ISREG(sx.stx_mode))
        type = QMimeDatabase().mimeTypeForFile(full, QMimeDatabase::MatchExtension).comment();
    else
        type = "Special file (device, pipe or socket)";
    AddRow("Type", type);
    AddRow("Location", slash > 0 ? full.left(slash) : QString("/"));
    if (S_ISLNK(sx.stx_mode)) {
        char target[PATH_MAX];
        // readlink writes no terminator, so the returned length marks the end of the text. The
        // target is shown as stored in the link, whether or not it exists.
        ssize_t n = readlink(path, target, sizeof target - 1);
        if (n >= 0) AddRow("Target", QString::fromUtf8(target, int(n)));
    }
    if (folder) {
        // What the folder holds directly; a walk of its whole tree is the
        // disk-space analysis' work.
        uint32_t files = 0, folders = 0;
        if (DIR* dir = opendir(path)) {
            // Anything whose d_type is not a directory counts as a file, including a link to a
            // folder, because d_type describes the link itself.
            while (dirent* e = readdir(dir)) {
                if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
                (e->d_type == DT_DIR ? folders : files)++;
            }
            closedir(dir);
            AddRow("Contains", QString("%1 file%2, %3 folder%4 (directly)")
                                   .arg(files)
                                   .arg(files == 1 ? "" : "s")
                                   .arg(folders)
                                   .arg(folders == 1 ? "" : "s"));
        } else {
            AddRow("Contains", "cannot be read");
        }
    } else {
        AddRow("Size", SizeText(sx.stx_size));
        // stx_blocks counts units of 512 bytes whatever the block size of the file system: 8
        // blocks are 4096 bytes. A sparse file can therefore take less than its size.
        AddRow("Size on disk", SizeText(uint64_t(sx.stx_blocks) * 512));
    }
    // Not every file system records a creation time; the mask tells whether the kernel filled the
    // field, and without it the row is left out.
    if (sx.stx_mask & STATX_BTIME) AddRow("Created", TimeText(sx.stx_btime));
    AddRow("Modified", TimeText(sx.stx_mtime));
    AddRow("Accessed", TimeText(sx.stx_atime));
    char owner[260];
    // An owner without a known name is shown by its number, and so is the group below.
    if (!WPQ_GetOwnerName(uid_t(sx.stx_uid), owner, sizeof owner)) snprintf(owner, sizeof owner, "%u", sx.stx_uid);
    AddRow("Owner", QString::fromUtf8(owner));
    struct group grp, *found = nullptr;
    // found->gr_name points into this buffer, so it must live until AddRow has taken the text.
    // found stays null when there is no such group or the lookup fails.
    char buffer[4096];
    getgrgid_r(gid_t(sx.stx_gid), &grp, buffer, sizeof buffer, &found);
    AddRow("Group", found ? QString::fromUtf8(found->gr_name) : QString::number(sx.stx_gid));
    AddRow("Permissions", Permissions(sx.stx_mode));
    struct stat st;
    QStringList attributes;
    if (lstat(path, &st) == 0) {
        uint32_t bits = ZRK_GetFileAttributes(st, path, -1);
        // Walks all 32 bits: shifting the highest one out leaves 0 and ends the loop. The
        // directory bit is skipped because the Type row already tells it, as are bits without a
        // name.
        for (uint32_t bit = 1; bit; bit <<= 1)
            if ((bits & bit) && bit != ZRK_ATTR_DIRECTORY && WPQ_GetFileAttributeName(bit))
                attributes << WPQ_GetFileAttributeName(bit);
    }
    AddRow("Attributes", attributes.isEmpty() ? QString("None") : attributes.join(", "));
    return 1;
}
