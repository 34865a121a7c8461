/*
 * Asks for one path and keeps OK in step with the entry: a change of text, whether typed, set by
 * FillDialog or filled in by Browse, enables or disables it. The caller may preset the text with
 * FillDialog, runs the dialog and then reads the path with GetInputValue.
 */
#include "dialogs/ZRK_InputDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ZRK_InputDlg::ZRK_InputDlg(QWidget* parent, const char* title, int directory, int local)
    : QDialog(parent), m_directory(directory)
{
    QVBoxLayout* layout = WPQ_DialogKit::NewFrame(this, title, nullptr);
    auto* label = new QLabel(directory ? "Directory:" : "File:", this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    m_entry = new QLineEdit(this);
    // The limit counts UTF-16 units, while GetInputValue returns UTF-8: a letter such as ü is one
    // unit but two bytes, so a long entry can still fail to fit a buffer of ZRK_PATH_SIZE.
    m_entry->setMaxLength(ZRK_PATH_SIZE - 1);
    label->setBuddy(m_entry);
    row->addWidget(m_entry, 1);
    if (local) {
        m_browse =
            new QPushButton(WPQ_Style::Icon(directory ? "folder_16px.png" : "file_16px.png"), "Browse ...", this);
        // Otherwise Enter in the entry could press Browse instead of OK.
        m_browse->setAutoDefault(false);
        connect(m_browse, &QPushButton::clicked, this, &ZRK_InputDlg::Browse);
        row->addWidget(m_browse);
    }
    layout->addLayout(row);
    layout->addStretch(1);
    WPQ_DialogKit::AddLine(this, layout);
    m_ok = WPQ_DialogKit::AddOkCancel(this, layout)->button(QDialogButtonBox::Ok);
    // textChanged has not fired yet for the empty entry, so the starting state is set by hand.
    m_ok->setEnabled(false);
    connect(m_entry, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.trimmed().isEmpty()); });
    setMinimumWidth(460);
    m_entry->setFocus();
}

int ZRK_InputDlg::FillDialog(const char* text)
{
    m_entry->setText(QString::fromUtf8(text ? text : ""));
    return 1;
}

int ZRK_InputDlg::GetInputValue(char* buffer, uint32_t size, int trim) const
{
    if (!buffer || size == 0) return 0;
    // Cleared first, so that an empty entry leaves a valid empty string along with the 0.
    buffer[0] = '\0';
    QString text = trim ? m_entry->text().trimmed() : m_entry->text();
    if (text.isEmpty()) return 0;
    QByteArray bytes = text.toUtf8();
    return ZRK_StrCpyWhole(buffer, bytes.constData(), size);
}

void ZRK_InputDlg::Browse()
{
    // Start where the entry points, else in the user's folder.
    QString start = m_entry->text().trimmed();
    if (start.isEmpty() || !QFileInfo::exists(start)) {
        char home[ZRK_PATH_SIZE];
        start = ZRK_GetUserDir(home, sizeof home) ? QString::fromUtf8(home) : QString("/");
    }
    QString chosen = WPQ_Prompter::ChoosePath(this, m_directory ? WPQ_PathKind::Directory : WPQ_PathKind::OpenFile,
                                              windowTitle(), start);
    // An empty choice keeps what was typed.
    if (!chosen.isEmpty()) m_entry->setText(chosen);
}
