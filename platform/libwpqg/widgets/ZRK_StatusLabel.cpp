/*
 * Shows a status line as an icon beside a wrapping text. The kind picks the icon, while bold type
 * is a lasting setting kept in highlight, which SetStatusString applies again with each new text.
 */
#include "widgets/ZRK_StatusLabel.h"

#include "base/WPQ_Style.h"

#include <QHBoxLayout>
#include <QLabel>

ZRK_StatusLabel::ZRK_StatusLabel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(8);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    m_text = new QLabel(this);
    // Plain text, so that markup characters in a message are shown as they are.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1);
    SetStatusString(ZRK_StatusLabel::kInfo, "", 0);
}

const char* ZRK_StatusLabel::IconOf(uint32_t kind)
{
    switch (kind) {
    case 1: return "status_done_16px.png";
    case 2:
    case 6:
    case 7: return "status_attention_16px.png";
    case 3: return "status_filter_16px.png";
    case 4: return "status_busy_16px.png";
    case 5: return "status_failed_16px.png";
    // Kinds without a case of their own get the info icon.
    default: return "status_info_16px.png";
    }
}

int ZRK_StatusLabel::SetStatusString(uint32_t kind, const char* text, uint32_t flags)
{
    (void)flags;
    m_kind = kind;
    m_icon->setPixmap(WPQ_Style::Pixmap(IconOf(kind), 16, this));
    QFont font = m_text->font();
    font.setBold(highlight != 0);
    m_text->setFont(font);
    // A null text clears the label.
    m_text->setText(QString::fromUtf8(text ? text : ""));
    return 1;
}

void ZRK_StatusLabel::SetFontSize(int pointSize)
{
    QFont font = m_text->font();
    // Zero or a negative size leaves the font size as it is.
    if (pointSize > 0) font.setPointSize(pointSize);
    m_text->setFont(font);
}

void ZRK_StatusLabel::SetBoldFont(int bold)
{
    // Remembered as well as applied, because SetStatusString takes the weight from here.
    highlight = bold ? 1 : 0;
    QFont font = m_text->font();
    font.setBold(highlight != 0);
    m_text->setFont(font);
}

QString ZRK_StatusLabel::GetText() const
{
    return m_text->text();
}
