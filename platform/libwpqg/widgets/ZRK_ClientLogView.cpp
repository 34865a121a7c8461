/*
 * Copies new messages from a debug log into tree rows on demand. Each Update takes a snapshot of
 * what came after the caller's last id, turns its fields into rows, trims the oldest rows and
 * hands the newest id back. The position lives with the caller and the session id with the view.
 */
#include "widgets/ZRK_ClientLogView.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "base/WPQ_Style.h"
#include "jobs/ZRK_DebugLog.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

namespace
{

// Index into the view's level icons: 0 information (and debug), 1 warning, 2 error.
int LevelIndex(uint32_t level)
{
    return level >= ZRK_LEVEL_ERROR ? 2 : level == ZRK_LEVEL_WARNING ? 1 : 0;
}

} // namespace

ZRK_ClientLogView::ZRK_ClientLogView(QWidget* parent)
    : QTreeWidget(parent), m_levelIcons{WPQ_Style::Icon("status_info_16px.png"),
                                        WPQ_Style::Icon("status_attention_16px.png"),
                                        WPQ_Style::Icon("status_failed_16px.png")}
{
    setColumnCount(3);
    setHeaderLabels({"Date", "Time", "Message"});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setIconSize(QSize(16, 16));
    setColumnWidth(0, 110);
    setColumnWidth(1, 70);
    header()->setStretchLastSection(true);
    setStyleSheet(WPQ_Style::kTreeWidgetSelection);
}

int ZRK_ClientLogView::Update(ZRK_DebugLog* log, uint32_t sessionId, uint32_t* lastId)
{
    if (!log || !lastId) return 0;
    // An id means something only within its session, so a new session drops the old rows and the
    // old position.
    if (sessionId != m_sessionId || *lastId == 0xFFFFFFFF) {
        clear();
        m_sessionId = sessionId;
        *lastId = 0xFFFFFFFF;
    }
    // One snapshot under the log's lock: other threads may add (and drop the
    // oldest) meanwhile, and a walk by position could then skip a message.
    ZRK_ConfigObj snapshot("DebugLog");
    // On failure *lastId is not advanced, so the next call asks for the same messages again.
    if (!log->Serialize(&snapshot, 0xFFFFFFFF, *lastId)) return 0;
    QScrollBar* bar = verticalScrollBar();
    // Read before rows are added, since they raise the maximum; a user who has scrolled up is not
    // pulled down.
    bool atBottom = bar->value() >= bar->maximum();
    QList<QTreeWidgetItem*> rows;
    uint32_t newest = *lastId;
    for (ZRK_Field* field = snapshot.GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* message = field->AsConfigObj();
        uint32_t id = 0, level = 0;
        if (!message || !message->GetField("Id", &id) || !message->GetField("Level", &level)) continue;
        char date[16] = "", time[16] = "", text[1024] = "";
        message->GetField("Date", date, sizeof date);
        message->GetField("Time", time, sizeof time);
        message->GetField("Text", text, sizeof text);
        auto* item = new QTreeWidgetItem();
        item->setIcon(0, m_levelIcons[LevelIndex(level)]);
        item->setText(0, QString::fromUtf8(date));
        item->setText(1, QString::fromUtf8(time));
        item->setText(2, QString::fromUtf8(text).trimmed());
        item->setData(0, Qt::UserRole, id);
        rows.append(item);
        // Relies on the snapshot running from oldest to newest; a message skipped above does not
        // move it.
        newest = id;
    }
    addTopLevelItems(rows);
    // 4990 rows plus 30 new ones make 5020, so 20 leave from the top; below the limit the number
    // is negative and the loop does nothing.
    int extra = topLevelItemCount() - kMaxRows;
    for (int i = 0; i < extra; ++i)
        delete takeTopLevelItem(0);
    *lastId = newest;
    if (atBottom && !rows.isEmpty()) scrollToBottom();
    return int(rows.size());
}

void ZRK_ClientLogView::ClearDebugLog()
{
    // The session and the caller's last id stay, so the next Update brings later messages, not the
    // cleared ones.
    clear();
}

void ZRK_ClientLogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("clear_16px.png"), "Clear Log", this, &ZRK_ClientLogView::ClearLog);
    menu.exec(event->globalPos());
}
