#pragma once
// The users analysis: disk space or file count per checked user (file
// owner) of a report view, counted over the checked hosts and over their
// inputs and report labels as the filters allow: for each checked host and
// counting input, the user list of the input's last report that carries
// one, when that report's label counts. Users whose value is 0 are not
// charted. The frame, the painting, the hosts list and the other controls
// are ZRK_ClsAnalysisDlg's.
//
// Use: construct on the caller's stack over its own view, FillDialog, exec,
// destroy; the view must outlive the dialog. GUI thread only.
#include "reports/ZRK_ClsAnalysisDlg.h"

class ZRK_ClsUsersView;
class ZRK_ClsUHostsView;

class ZRK_ClsUsersDlg : public ZRK_ClsAnalysisDlg
{
    Q_OBJECT

  public:
    ZRK_ClsUsersDlg(QWidget* parent, WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ClsReportView* view);

    // The users list from the view's users. 1.
    int FillUsersView();
    int SetUsersSelection(uint32_t select, int all);
    ZRK_ClsListView* GetUsersView() const { return m_usersView; }

  public slots:
    void UserClicked(QTreeWidgetItem* item, int column);
    void UserSelected(QTreeWidgetItem* item, int column);
    void SelectUsers();
    void UnselectUsers();
    void SelectAllUsers();
    void UnselectAllUsers();
    void SetUserDisplayName();

  protected:
    int FillLists() override;
    int AddChartValues(uint32_t mode) override;
    int SaveViewReport(const char* path) override;

  private:
    ZRK_ClsListView* m_usersView;
};
