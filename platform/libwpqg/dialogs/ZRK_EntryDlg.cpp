/*
 * Builds a form of labelled one-line fields at run time and hands back their texts by index.
 * AddEntry appends each field to m_lines, so the order of the calls is the index that GetData and
 * GetEntry take. AskText wraps the whole sequence for the common case of one visible text.
 */
#include "dialogs/ZRK_EntryDlg.h"

#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ZRK_EntryDlg::ZRK_EntryDlg(QWidget* parent, const char* title, int mode) : QDialog(parent), m_mode(mode)
{
    QVBoxLayout* layout = WPQ_DialogKit::NewFrame(this, title, nullptr);
    m_entries = new QVBoxLayout();
    m_entries->setSpacing(4);
    layout->addLayout(m_entries);
    layout->addStretch(1);
    WPQ_DialogKit::AddLine(this, layout);
    WPQ_DialogKit::AddOkCancel(this, layout);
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
    // Emptied before the index is checked, so an unknown entry leaves an empty string rather than
    // old content.
    buffer[0] = '\0';
    if (index >= m_lines.size()) return 0;
    QByteArray text = m_lines[index]->text().toUtf8();
    return ZRK_StrCpyWhole(buffer, text.constData(), size);
}

QLineEdit* ZRK_EntryDlg::GetEntry(uint32_t index) const
{
    return index < m_lines.size() ? m_lines[index] : nullptr;
}

int ZRK_EntryDlg::AskText(QWidget* parent, const char* title, const char* label, const char* initial, char* out,
                          uint32_t size)
{
    if (!out || size == 0) return 0;
    out[0] = 0;
    ZRK_EntryDlg dialog(parent, title, 0);
    // The typing limit counts characters but out holds bytes with a terminator. With size 8, eight
    // ASCII letters can be typed but need 9 bytes, so GetData refuses them and the result is 0.
    dialog.AddEntry(label, initial, size);
    return dialog.exec() == 1 && dialog.GetData(0, out, size) && out[0] ? 1 : 0;
}
