#pragma once
// A message log on screen: one row per message (level icon, date, time,
// text), newest at the bottom, as a ZRK_DebugLog holds them (the server's
// debug log in the client, the program's own messages in the message
// console).
//
// Update adds only the messages newer than *lastId and advances *lastId to
// the newest one shown; *lastId 0xFFFFFFFF (and a new session id of the log)
// starts over with an empty view. At most kMaxRows rows are kept: the
// oldest go first. The context menu's "Clear Log" emits ClearLog(); the
// owner decides what clearing means (ClearDebugLog only empties the view).
// GUI thread only; the log may be written by other threads meanwhile.
#include <QIcon>
#include <QTreeWidget>

#include <cstdint>

class ZRK_DebugLog;

class ZRK_ClientLogView : public QTreeWidget
{
    Q_OBJECT

  public:
    static constexpr int kMaxRows = 5000;

    explicit ZRK_ClientLogView(QWidget* parent = nullptr);

    // Shows the messages of log newer than *lastId. Returns the number of
    // rows added; 0 also for a null log or lastId.
    int Update(ZRK_DebugLog* log, uint32_t sessionId, uint32_t* lastId);
    // Empties the view (the log itself is not touched).
    void ClearDebugLog();

  signals:
    void ClearLog();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    uint32_t m_sessionId = 0xFFFFFFFF;
    QIcon m_levelIcons[3];
};
