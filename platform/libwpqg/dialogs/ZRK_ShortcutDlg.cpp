/*
 * Lets the user press one key combination for a profile and keeps it as portable key text. Each
 * change of the field runs KeyChanged, which asks Holder who else has the key and words the state
 * line. accept asks Holder once more and writes m_key after that, so a cancelled dialog leaves
 * m_key at the shortcut handed in.
 */
#include "dialogs/ZRK_ShortcutDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "commands/WPQ_Command.h"
#include "config/WPQ_ConfigUser.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

// A null name or shortcut becomes "", because a std::string must not be built from a null pointer.
ZRK_ShortcutDlg::ZRK_ShortcutDlg(QWidget* parent, WPQ_ConfigUser* userConfig, const char* profileName,
                                 const char* shortcut)
    : QDialog(parent), m_userConfig(userConfig), m_profile(profileName ? profileName : ""),
      m_key(shortcut ? shortcut : "")
{
    QVBoxLayout* layout = NewFrame(this, "Keyboard Shortcut", "keyboard_16px.png");
    auto* form = new QFormLayout();
    auto* name = new QLabel(Text(profileName), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    form->addRow("Profile:", name);
    auto* row = new QHBoxLayout();
    m_edit = new QKeySequenceEdit(QKeySequence(Text(shortcut), QKeySequence::PortableText), this);
    m_edit->setMinimumWidth(220);
    row->addWidget(m_edit, 1);
    auto* clear = new QPushButton("Clear", this);
    // Without this, Enter pressed while the button has the focus would clear the field instead of
    // confirming the dialog.
    clear->setAutoDefault(false);
    row->addWidget(clear);
    form->addRow("Shortcut:", row);
    layout->addLayout(form);
    m_state = new QLabel(this);
    m_state->setWordWrap(true);
    // Room for two lines, so a longer message can wrap without moving the buttons below.
    m_state->setMinimumHeight(m_state->fontMetrics().height() * 2);
    layout->addWidget(m_state);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_edit->clear();
        m_edit->setFocus();
    });
    // The field got its first key before this connection, so KeyChanged is called by hand below to
    // word the state line.
    connect(m_edit, &QKeySequenceEdit::keySequenceChanged, this, &ZRK_ShortcutDlg::KeyChanged);
    m_edit->setFocus();
    KeyChanged();
    setMinimumWidth(400);
}

// Program actions are searched before profiles. An empty key has no holder.
QString ZRK_ShortcutDlg::Holder(const QString& key) const
{
    if (key.isEmpty() || !m_userConfig) return QString();
    QByteArray text = key.toUtf8();
    for (auto* item = m_userConfig->GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext())
        if (item->GetValue() && text == item->GetValue()->GetKey()) {
            const char* what = m_userConfig->GetKeyDescription(item->GetValue()->GetCmdId());
            return QString("the action '%1'").arg(what && *what ? Text(what) : Text(item->GetValue()->GetName()));
        }
    WPQ_Command* command = nullptr;
    // The profile's own command does not count as a holder, so reopening the dialog and confirming
    // the old key works.
    if (m_userConfig->GetCommandByKey(text.constData(), &command) && command && m_profile != command->GetName())
        return QString("the profile '%1'").arg(Text(command->GetName()));
    return QString();
}

void ZRK_ShortcutDlg::KeyChanged()
{
    QKeySequence keys = m_edit->keySequence();
    if (keys.count() > 1) {
        // One combination: the first one pressed.
        QSignalBlocker hold(m_edit);
        // Setting the key would emit keySequenceChanged and enter this method again, hence the
        // blocker. "Ctrl+K, Ctrl+C" is cut to "Ctrl+K".
        m_edit->setKeySequence(QKeySequence(keys[0]));
        keys = m_edit->keySequence();
    }
    const QString key = keys.toString(QKeySequence::PortableText);
    const QString holder = Holder(key);
    if (key.isEmpty())
        m_state->setText("Press the keys of the shortcut. Without one, the profile has no shortcut.");
    else if (!holder.isEmpty())
        m_state->setText(QString("<font color='#a40000'>%1 is the shortcut of %2.</font>")
                             .arg(key.toHtmlEscaped(), holder.toHtmlEscaped()));
    else
        m_state->setText(QString("%1 runs this profile.").arg(key.toHtmlEscaped()));
}

void ZRK_ShortcutDlg::accept()
{
    const QString key = m_edit->keySequence().toString(QKeySequence::PortableText);
    const QString holder = Holder(key);
    if (!holder.isEmpty()) {
        WPQ_Prompter::Information(this, QString("%1 is the shortcut of %2 already.").arg(key, holder));
        return;
    }
    QByteArray text = key.toUtf8();
    if (text.size() >= 260) return;
    m_key.assign(text.constData(), size_t(text.size()));
    QDialog::accept();
}
