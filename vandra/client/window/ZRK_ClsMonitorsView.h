#pragma once
// The server's disk space monitors in the client main window: one row per
// monitor (status icon, path, total and free space last measured). The
// session's status poll feeds the rows (ShowMonitors): FillMonitorsView
// rebuilds them from a "MonitorsStatus" tree (the server's monitor set or
// order changed, as its MonitorsStatusId tells), UpdateMonitorsView
// refreshes the rows it finds in place. Column 0 holds the monitor id under
// Qt::UserRole, column 1 the RepStatus last shown.
//
// The context menu and a double click add, edit, reorder and delete
// monitors on the server through the session's connection; the rows change
// only with the next poll. The view borrows the session's server copies and
// frees nothing. GUI thread only.
#include <QTreeWidget>

#include <cstdint>

class ZRK_ConfigObj;
class ZRK_SpaceMon;
class ZRK_ClnSession;

class ZRK_ClsMonitorsView : public QTreeWidget
{
    Q_OBJECT

  public:
    ZRK_ClsMonitorsView(QWidget* parent, ZRK_ClnSession* session);

    // The rows of a poll: rebuilt when statusId is not the one of the rows
    // shown, else updated in place. 1.
    int ShowMonitors(uint32_t statusId, ZRK_ConfigObj* monitorsStatus);
    // The next poll rebuilds the rows (the connection was dropped, or a
    // monitor moved).
    void ForgetStatus() { m_statusId = 0xFFFFFFFF; }

    // Replaces every row with the monitors of the tree. 1.
    int FillMonitorsView(ZRK_ConfigObj* monitorsStatus);
    // Refreshes the rows whose monitor the tree holds; adds, removes and
    // reorders nothing. 1.
    int UpdateMonitorsView(ZRK_ConfigObj* monitorsStatus);
    // Sizes (when measured) and the icon (when its RepStatus changed or the
    // row is new). 1.
    int UpdateMonitorItem(QTreeWidgetItem* row, ZRK_ConfigObj* monitor, int newRow);
    // The icon of a RepStatus.
    static const char* GetRepStatusIcon(uint32_t repStatus);

  public slots:
    void MonitorClicked(QTreeWidgetItem* item, int column);
    void AddMonitor();
    void EditMonitor();
    void MoveMonitorUp();
    void MoveMonitorDown();
    void DeleteMonitor();
    void DeleteAllMonitors();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The monitor id of the current row when it is selected.
    int GetCurrentMonitor(uint32_t* id) const;
    // Runs the monitor editor over monitor; 1 when accepted and written
    // back while the session's connection stayed the one of the start (a lost
    // connection ends it with a message).
    int RunEditor(ZRK_SpaceMon* monitor);
    // Sends a move and makes the next poll rebuild the rows.
    void Move(int up);

    ZRK_ClnSession* m_session;
    // The MonitorsStatusId of the rows shown.
    uint32_t m_statusId = 0xFFFFFFFF;
};
