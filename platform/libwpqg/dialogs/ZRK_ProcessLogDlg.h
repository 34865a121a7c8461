#pragma once
// The failed operations of a run, one row each (date, time, name and what
// went wrong), with a line that says how many failed and how many more the
// log could not keep.
//
// Built as (parent, log); the log is borrowed and must outlive the dialog.
// UpdateLogView takes a snapshot of the log under its lock, so the run that
// owns it may still be adding. GUI thread only.
#include <QDialog>

#include <cstdint>

class QTreeWidget;
class ZRK_ProcessLog;
class ZRK_StatusLabel;

class ZRK_ProcessLogDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ProcessLogDlg(QWidget* parent, ZRK_ProcessLog* log);

    // Replaces the rows with the log's operations, oldest first. 0 without a
    // log or when the snapshot cannot be taken (the rows are then empty).
    int UpdateLogView();

    QTreeWidget* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }

  private:
    ZRK_ProcessLog* m_log;
    ZRK_StatusLabel* m_status;
    QTreeWidget* m_list;
};
