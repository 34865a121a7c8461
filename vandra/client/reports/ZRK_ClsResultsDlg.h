#pragma once
// The classification results of one report, modal, in the client: the
// results pane of the dialog library (ZRK_ClsResultsPane) with the client's
// tool bar, categorize entries and status bar, titled by the report. The
// opener constructs it on its stack over a report and the server's custom
// rules, calls FillDialog, runs exec, destroys it, and then sends the custom
// rules back (the user may edit them here: "Edit Custom Filters ...").
//
// Everything given is borrowed: the configurations, the options, the report
// and the rule set must outlive the dialog; the main window (parent) is the
// parent of the process, search results and analysis dialogs. The members
// of the results dialog's design are the pane's (GetPane). GUI thread only.
#include <QDialog>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClsReport;
class ZRK_ClsResultsPane;
class ZRK_ConfigObj;
class ZRK_SearchRuleSet;

class ZRK_ClsResultsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsResultsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                      ZRK_ClsReport* report, ZRK_SearchRuleSet* customRules);
    ~ZRK_ClsResultsDlg() override;

    // The report's first level shown, its categories run started and the
    // pane's 100 ms timer running: 1; 0 when the timer cannot be started
    // ("Cannot start update timer"), and the opener then destroys the
    // dialog without running it.
    int FillDialog();
    ZRK_ClsResultsPane* GetPane() const { return m_pane; }

  private:
    ZRK_ClsResultsPane* m_pane;
};
