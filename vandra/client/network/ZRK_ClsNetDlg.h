#pragma once
// The servers and NAS devices a finished network search found ("Network
// Servers and NAS Storage Devices"): one row each with its comment, shares,
// selected shares, disk space (each volume once) and a free-space bar. The
// rows sort by a click on a column header (text columns ascending first,
// number columns descending; a second click reverses). A double click
// opens the server with its shares to choose from (ZRK_NetworkServerDlg).
//
// From the selected shares of the selected servers (of every server when
// the current row is not selected) it classifies on the server through the
// window (ZRK_ClnActions::DoClassifyFiles) or in one batch
// (ZRK_ClnBatchClassify); Save writes the list of servers or of their shares
// as an HTML, PDF, Excel, text or CSV report.
//
// A row finds its server again by its host name (column 1) in the search's
// server list, the first of that name. The choices live in the search's
// records: the dialog keeps only its sort code. The search must have been
// stopped (ZRK_NetEnumManager::StopAll) before the dialog is filled; it and
// the configurations are borrowed. Use: construct on the caller's stack,
// FillDialog, exec, destroy. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

#include <cstdint>

class QContextMenuEvent;
class QTreeWidgetItem;
class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsServersView;
class ZRK_NetEnumManager;
class ZRK_NetEnumServer;
class ZRK_StatusLabel;
class ZRK_ToolButton;
class ZRK_ClnSession;

class ZRK_ClsNetDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_ClsNetDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config* config, ZRK_ClsConfigUser* userConfig,
                  ZRK_NetEnumManager* manager);

    // Sorts the servers by total space, descending (code 7), and shows them. 1.
    int FillDialog();
    int FillServersView();
    int UpdateStatusLine();
    // Asks for the file of a list report (caption and filter of the save
    // box, title in the proposed name, extension); 1 with its normal form
    // in path (4096 bytes).
    int BuildReportFileName(const char* caption, const char* title, const char* extension, const char* filter,
                            char* path);
    // The selected shares of the chosen servers (named with their network
    // paths). 1 with at least one; 0 after telling why.
    int GetSelectedServersShares(ZRK_List<uint32_t>* list);
    // The chosen servers with at least one selected share. 1 with at least
    // one; 0 after telling why.
    int GetSelectedServers(ZRK_List<ZRK_NetEnumServer*>* list);
    void ContextMenuEvent(QContextMenuEvent* event);

    // The sort code a click on column gives after the current one (column
    // 0 does not sort: the current code).
    static uint32_t NextSortCode(int column, uint32_t current);

    uint32_t GetSortCode() const { return m_sortCode; }
    ZRK_ClsServersView* GetList() const { return m_list; }
    ZRK_StatusLabel* GetStatusLabel() const { return m_status; }
    ZRK_ToolButton* GetSaveButton() const { return m_save; }

  public slots:
    void ClassifyFiles();
    void BatchClassify();
    void SaveServerListHtml();
    void SaveServerListText();
    void SaveServerListCsv();
    void SaveServerListPdf();
    void SaveServerListExcel();
    void SaveShareListHtml();
    void SaveShareListText();
    void SaveShareListCsv();
    void SaveShareListPdf();
    void SaveShareListExcel();
    void ViewNetworkSearchLog();
    void ServerClicked(QTreeWidgetItem* item, int column);
    void ViewSectionClicked(int section);
    void SelectAllShares();
    void UnselectAllShares();
    void SelectNetworkShares();
    void UnselectNetworkShares();

  private:
    // The server of a row by its host name; null (logged with the caller's
    // name) when none has it.
    ZRK_NetEnumServer* ServerOfRow(QTreeWidgetItem* row, const char* caller);
    // The rows the actions on several servers work on: the selected ones
    // when the current row is selected, else all.
    QList<QTreeWidgetItem*> ChosenRows() const;
    // Writes the servers (shares 0) or their shares (1) in format. 1 when
    // written.
    int SaveList(int shares, uint32_t format);
    void SelectRows(int select);
    void Refill();

    ZRK_StatusLabel* m_status;
    ZRK_ClsServersView* m_list;
    uint32_t m_sortCode = 7;
    ZRK_ToolButton* m_classify;
    ZRK_ToolButton* m_batch;
    ZRK_ToolButton* m_save;
    ZRK_ToolButton* m_selectAll;
    ZRK_ToolButton* m_unselectAll;
    ZRK_ToolButton* m_viewLog;
    ZRK_ToolButton* m_close;
    ZRK_ClnSession* m_session;
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_NetEnumManager* m_manager;
};
