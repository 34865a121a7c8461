/*
 * Shows one icon per state and blinks it with a 500 ms timer that swaps the picture with an empty
 * one. SetStatus sets the picture at once; SetActive only starts or stops the timer.
 */
#include "widgets/ZRK_StatusIcon.h"

#include "base/WPQ_Style.h"

// Side 18 with margin 2 gives an icon of 14; it never gets smaller than 8.
ZRK_StatusIcon::ZRK_StatusIcon(QWidget* parent, int side, int margin)
    : QLabel(parent), m_iconSide(qMax(8, side - 2 * margin))
{
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &ZRK_StatusIcon::Blink);
    SetStatus(3);
}

const char* ZRK_StatusIcon::IconOf(uint32_t state)
{
    switch (state) {
    case 1: return "ready_16px.png";
    case 4: return "status_busy_16px.png";
    case 5: return "status_failed_16px.png";
    default: return "idle_16px.png";
    }
}

void ZRK_StatusIcon::SetActive(int active)
{
    if (active)
        m_timer.start();
    else
        m_timer.stop();
    // Blinking may stop while the icon is blank, so it is shown again.
    m_shown = true;
    SetStatus(m_state);
}

void ZRK_StatusIcon::SetStatus(uint32_t state)
{
    m_state = state;
    setPixmap(WPQ_Style::Pixmap(IconOf(state), m_iconSide, this));
}

void ZRK_StatusIcon::Blink()
{
    m_shown = !m_shown;
    if (m_shown)
        setPixmap(WPQ_Style::Pixmap(IconOf(m_state), m_iconSide, this));
    else
        setPixmap(QPixmap());
}
