/*
 * Turns what the user did in a password field into one of three outcomes. Two flags, set by
 * SetStored and by the Forget button, and the field's current text make up the whole state.
 * ShowState derives the hint and the button from them, GetOutcome reads them, and Resolve turns
 * the outcome into text in the caller's buffer.
 */
#include "widgets/WPQ_SecretEdit.h"

#include "base/WPQ_Style.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <cstring>
#include <strings.h>

WPQ_SecretEdit::WPQ_SecretEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(259);
    layout->addWidget(m_edit, 1);
    m_forget = new QToolButton(this);
    // A worded button: a bare icon beside a password field says nothing.
    m_forget->setIcon(WPQ_Style::Icon("remove_16px.png"));
    m_forget->setText("Forget");
    m_forget->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_forget->setToolTip("Forget the stored password");
    layout->addWidget(m_forget);
    setFocusProxy(m_edit);
    connect(m_forget, &QToolButton::clicked, this, [this] {
        m_forgotten = true;
        m_edit->clear();
        ShowState();
    });
    // textEdited reports typing only, not clear(), so SetStored and the Forget handler call
    // ShowState themselves after clearing.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { ShowState(); });
    ShowState();
}

WPQ_SecretEdit::~WPQ_SecretEdit()
{
    m_edit->clear();
}

void WPQ_SecretEdit::SetStored(bool stored)
{
    m_stored = stored;
    m_forgotten = false;
    m_edit->clear();
    ShowState();
}

void WPQ_SecretEdit::ShowState()
{
    const bool kept = m_stored && !m_forgotten;
    m_edit->setPlaceholderText(kept ? "(stored: type to change)" : m_stored ? "(forgotten)" : QString());
    m_forget->setEnabled(kept || !m_edit->text().isEmpty());
}

WPQ_SecretEdit::Outcome WPQ_SecretEdit::GetOutcome() const
{
    // Text wins over the flags: Forget followed by typing gives Typed, and deleting that text
    // again gives Forgotten.
    if (!m_edit->text().isEmpty()) return Typed;
    return m_forgotten || !m_stored ? Forgotten : Keep;
}

int WPQ_SecretEdit::Resolve(const char* stored, char* buffer, uint32_t size) const
{
    if (!buffer || !size) return 0;
    switch (GetOutcome()) {
    case Keep: {
        const size_t n = stored ? strlen(stored) : 0;
        // The terminator needs a byte too: 8 characters need a size of at least 9.
        if (n >= size) return 0;
        memcpy(buffer, stored ? stored : "", n + 1);
        return 1;
    }
    case Typed: {
        QByteArray typed = m_edit->text().toUtf8();
        const bool fits = typed.size() < int(size);
        if (fits) memcpy(buffer, typed.constData(), size_t(typed.size()) + 1);
        // Wipes the UTF-8 copy whether or not it fitted.
        explicit_bzero(typed.data(), size_t(typed.size()));
        return fits ? 1 : 0;
    }
    default: buffer[0] = '\0'; return 1;
    }
}
