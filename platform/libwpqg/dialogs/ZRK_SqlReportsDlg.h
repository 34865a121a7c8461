#pragma once
// The reports stored in the SQL report database: one row each (date and
// time, host, title or label, files, disk space, user), newest first. Open
// ends the dialog with the chosen report; Delete removes the selected
// reports after asking, each through the caller's SQL worker under a
// progress dialog, and reads the list again.
//
// GetData gives the chosen record and an action word: 0 means open it (the
// only action so far; callers open the report only for 0). The manager must
// be connected; the worker runs on it. GUI thread only.
#include "sql/ZRK_SqlReportList.h"

#include <QDialog>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SqlManager;
class ZRK_SqlReporter;

class ZRK_SqlReportsDlg : public QDialog
{
    Q_OBJECT

  public:
    // type: the report type listed (203 classification, 202 disk-space
    // analysis, 0 every type).
    ZRK_SqlReportsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                      ZRK_SqlManager* manager, ZRK_SqlReporter* worker, uint32_t type);

    // Reads the stored reports; 0 after telling the user when they cannot be
    // read.
    int FillDialog();
    // The chosen report (valid while the dialog lives) and the action word;
    // 0 when none was chosen.
    int GetData(ZRK_SqlReportInfo** report, uint32_t* action);
    ZRK_SqlReportInfo* GetChosenReport() const { return m_chosen; }
    uint32_t GetAction() const { return m_action; }

    // Deletes the selected reports after asking; the number deleted.
    int DeleteSelected();
    QTreeWidget* GetList() const { return m_list; }

    void accept() override;

  private:
    void SelectionChanged();

    ZRK_SqlManager* m_manager;
    ZRK_SqlReporter* m_worker;
    uint32_t m_type;
    ZRK_SqlReportList m_reports;
    ZRK_SqlReportInfo* m_chosen = nullptr;
    uint32_t m_action = 0;
    QTreeWidget* m_list;
    QPushButton* m_open;
    QPushButton* m_delete;
};
