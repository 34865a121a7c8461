#include "dialogs/ZRK_EntryDlg.h"

#include "ZRK_String.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ZRK_EntryDlg::ZRK_EntryDlg(QWidget* parent, const char* title, int mode) : QDialog(parent), m_mode(mode)
{
    setWindowTitle(QString::fromUtf8(title ? title : ""));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_entries = new QVBoxLayout();
    m_entries->setSpacing(4);
    layout->addLayout(m_entries);
    layout->addStretch(1);
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    layout->addWidget(line);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

int ZRK_EntryDlg::AddEntry(const char* label, const char* initial, uint32_t maxLength)
{
    auto* text = new QLabel(QString::fromUtf8(label ? label : ""), this);
    auto* edit = new QLineEdit(QString::fromUtf8(initial ? initial : ""), this);
    if (maxLength > 0) edit->setMaxLength(int(maxLength));
    if (m_mode == 1) edit->setEchoMode(QLineEdit::Password);
    if (!m_lines.empty()) m_entries->addSpacing(6);
    m_entries->addWidget(text);
    m_entries->addWidget(edit);
    text->setBuddy(edit);
    if (m_lines.empty()) edit->setFocus();
    m_lines.push_back(edit);
    return 1;
}

int ZRK_EntryDlg::GetData(uint32_t index, char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (index >= m_lines.size()) return 0;
    QByteArray text = m_lines[index]->text().toUtf8();
    return ZRK_StrCpyWhole(buffer, text.constData(), size);
}

QLineEdit* ZRK_EntryDlg::GetEntry(uint32_t index) const
{
    return index < m_lines.size() ? m_lines[index] : nullptr;
}
