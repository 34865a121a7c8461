#pragma once
// The state of a run in the status bar: an icon per state (1 ready, 3 idle,
// 4 running or attention, 5 aborted); while active the icon blinks twice a
// second. Built as (parent, side length, margin). GUI thread only.
#include <QLabel>
#include <QTimer>

#include <cstdint>

class ZRK_StatusIcon : public QLabel
{
    Q_OBJECT

  public:
    explicit ZRK_StatusIcon(QWidget* parent = nullptr, int side = 18, int margin = 2);

    void SetActive(int active);
    void SetStatus(uint32_t state);
    int IsActive() const { return m_timer.isActive() ? 1 : 0; }
    uint32_t GetStatus() const { return m_state; }
    static const char* IconOf(uint32_t state);

  private:
    void Blink();

    QTimer m_timer;
    uint32_t m_state = 3;
    int m_iconSide;
    bool m_shown = true;
};
