#pragma once
// The message console of a main window: a window beside it that lists the
// program's own reported messages (its message log) as they come, with
// "Clear" and the choice not to be opened again on new messages (the main
// window's hold flag). Not modal. GUI thread only; the log may be written by
// any thread meanwhile.
#include <QDialog>

#include <cstdint>

class QCheckBox;
class ZRK_ClientLogView;
class ZRK_DebugLog;

class WPQ_MessageConsole : public QDialog
{
    Q_OBJECT

  public:
    // log and hold are borrowed from the main window; hold is 1 while the
    // user does not want the console to open by itself.
    WPQ_MessageConsole(QWidget* parent, ZRK_DebugLog* log, int* hold);

    // Shows the messages added since the last refresh; returns how many.
    int Refresh();
    ZRK_ClientLogView* GetView() const { return m_view; }

  private slots:
    void ClearMessages();

  private:
    ZRK_DebugLog* m_log;
    int* m_hold;
    ZRK_ClientLogView* m_view;
    QCheckBox* m_holdBox;
    uint32_t m_lastId = 0xFFFFFFFF;
};
