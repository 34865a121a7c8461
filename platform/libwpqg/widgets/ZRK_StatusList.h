#pragma once
// A status table: rows of icon, label and current value, as an engine's
// status table (WPQ_ProcManager) or a results object describes a run.
// Built as (parent, width of the label column, align values right when not 0).
// GUI thread only; the manager's own threads may update what its getters
// read, and each update shows the values of that moment.
#include <QTreeWidget>

#include <cstdint>

class WPQ_ProcManager;
class ZRK_ConfigObj;

class ZRK_StatusList : public QTreeWidget
{
    Q_OBJECT

  public:
    explicit ZRK_StatusList(QWidget* parent = nullptr, uint32_t labelWidth = 96, int alignRight = 0);

    // Appends a row; icon is a resource name or null. Returns the row.
    QTreeWidgetItem* AddStatusRow(const char* icon, const char* label, const char* value);
    // Replaces every row with the manager's table (labels, icons, values).
    // Returns 1, or 0 for a null manager (the list is then empty).
    int FillStatusList(WPQ_ProcManager* manager);
    // Writes the manager's current values into the rows; a table whose row
    // count changed is filled anew, so no row is left from another table.
    int UpdateStatusList(WPQ_ProcManager* manager);
    // Writes into each row the value of the field named like its label in
    // results (a report's totals); rows without a field keep their value.
    int UpdateStatusList(ZRK_ConfigObj* results);
    QString ValueOf(const QString& label) const;

  private:
    int m_alignRight;
};
