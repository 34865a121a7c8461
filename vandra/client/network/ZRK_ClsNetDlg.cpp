/*
 * Shows the servers of a network search as rows and turns the user's choice into a classification,
 * a batch, or a saved report. The rows are a disposable view: changes go to the search's own
 * records, and the rows and the status line are then rebuilt from them. An action goes from the
 * highlighted rows to their records by host name, collects shares or servers in a list on the
 * stack, and stops at the first row it cannot resolve. The constructor leaves the list empty, so
 * FillDialog has to run before exec. Without a manager the list stays empty.
 */
#include "network/ZRK_ClsNetDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "dialogs/WPQ_NetRows.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "dialogs/ZRK_NetworkServerDlg.h"
#include "engine/WPQ_Product.h"
#include "net/ZRK_NetEnumManager.h"
#include "network/ZRK_ClnBatchClassify.h"
#include "network/ZRK_ClsServersView.h"
#include "session/ZRK_ClnActions.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/WPQ_PercentDelegate.h"
#include "widgets/ZRK_StatusLabel.h"
#include "writers/ZRK_NetEnumReporter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

namespace
{

// The sort codes of a column: ascending and descending, and whether a first
// click sorts ascending (text) or descending (numbers).
struct SortColumn {
    uint32_t ascending;
    uint32_t descending;
    bool textFirst;
};

// Indexed by the column number, so the order must match the columns set in the constructor.
// Ascending codes are even and descending ones odd; ViewSectionClicked reads the arrow's direction
// from that parity.
const SortColumn kSortColumns[] = {
    {0, 0, true},    // 0: the icon, not sorted
    {0, 1, true},    // Server
    {14, 15, true},  // Comment
    {2, 3, false},   // Shares
    {4, 5, false},   // Selected
    {6, 7, false},   // Total
    {8, 9, false},   // Used
    {10, 11, false}, // Free
    {12, 13, false}, // Free (%)
};

// One list report: which list, its format and file.
struct ListReport {
    // 0 for a report on the servers, 1 for one on their shares; with the format it forms the key
    // FindReport looks for.
    int shares;
    // Handed unchanged to the reporter, so it must be a code the reporter takes for the extension
    // beside it.
    uint32_t format;
    const char* caption;
    const char* extension;
    const char* filter;
    const char* menuText;
    const char* icon;
};

// The server reports come first, then the share reports. The constructor puts the menu's separator
// before index 5, so an entry added to the first group moves that boundary and the index has to
// follow.
const ListReport kReports[] = {
    {0, 0, "Save Servers to HTML Report", "html", "HTML Files (*.html)", "Servers to HTML Report ...",
     "file_html_16px.png"},
    {0, 6, "Save Servers to PDF Report", "pdf", "PDF Files (*.pdf)", "Servers to PDF Report ...", "file_pdf_16px.png"},
    {0, 15, "Save Servers to Excel Report", "xlsx", "Excel Files (*.xlsx)", "Servers to Excel Report ...",
     "file_excel_16px.png"},
    {0, 1, "Save Servers to Text Report", "txt", "Text Files (*.txt)", "Servers to Text Report ...",
     "file_text_16px.png"},
    {0, 2, "Save Servers to Excel CSV Report", "csv", "Excel CSV Files (*.csv)", "Servers to CSV Report ...",
     "file_csv_16px.png"},
    {1, 0, "Save Network Shares to HTML Report", "html", "HTML Files (*.html)", "Shares to HTML Report ...",
     "file_html_16px.png"},
    {1, 6, "Save Network Shares to PDF Report", "pdf", "PDF Files (*.pdf)", "Shares to PDF Report ...",
     "file_pdf_16px.png"},
    {1, 15, "Save Network Shares to Excel Report", "xlsx", "Excel Files (*.xlsx)", "Shares to Excel Report ...",
     "file_excel_16px.png"},
    {1, 1, "Save Network Shares to Text Report", "txt", "Text Files (*.txt)", "Shares to Text Report ...",
     "file_text_16px.png"},
    {1, 2, "Save Network Shares to Excel CSV Report", "csv", "Excel CSV Files (*.csv)", "Shares to CSV Report ...",
     "file_csv_16px.png"},
};

// Null for a pair that is not in the table, which makes SaveList give up before it asks for a
// file.
const ListReport* FindReport(int shares, uint32_t format)
{
    for (const ListReport& report : kReports)
        if (report.shares == shares && report.format == format) return &report;
    return nullptr;
}

QString Size(uint64_t bytes)
{
    char text[64] = "";
    ZRK_FormatSize(bytes, text, sizeof text);
    return QString::fromUtf8(text);
}

} // namespace

ZRK_ClsNetDlg::ZRK_ClsNetDlg(QWidget* parent, ZRK_ClnSession* session, WPQ_Config* config,
                             ZRK_ClsConfigUser* userConfig, ZRK_NetEnumManager* manager)
    : QDialog(parent), m_session(session), m_config(config), m_userConfig(userConfig), m_manager(manager)
{
    setModal(true);
    setSizeGripEnabled(true);
    setWindowTitle("Network Servers and NAS Storage Devices");
    auto* layout = new QVBoxLayout(this);

    m_status = new ZRK_StatusLabel(this);
    m_status->setFixedHeight(48);
    m_status->SetStatusString(ZRK_StatusLabel::kFilter, "Network Servers and NAS Storage Devices");
    layout->addWidget(m_status);

    // The view gets the dialog itself as its owner, because it sends its right clicks back to
    // ContextMenuEvent.
    m_list = new ZRK_ClsServersView(this);
    // Other code names these columns by number: kSortColumns by position, ServerOfRow reads the
    // host name from column 1, and the percent bar sits in column 8. Moving a column means
    // changing all of these together.
    m_list->SetColumns({{"", 24},
                        {"Server", 80},
                        {"Comment", 130},
                        {"Shares", 60},
                        {"Selected", 60},
                        {"Total", 76},
                        {"Used", 76},
                        {"Free", 76},
                        {"Free (%)", 60}});
    // Draws the bar from the number stored under kPercentRole; a row without that number has
    // nothing to draw.
    m_list->setItemDelegateForColumn(8, new WPQ_PercentDelegate(m_list, 80));
    m_list->header()->setSectionsClickable(true);
    // The first order comes from FillDialog and not from a click, so no arrow is shown until the
    // user clicks a header.
    m_list->header()->setSortIndicatorShown(false);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsNetDlg::ServerClicked);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &ZRK_ClsNetDlg::ViewSectionClicked);
    layout->addWidget(m_list, 1);
    WPQ_DialogKit::AddLine(this, layout, 10);

    WPQ_ButtonRow row(this, layout);
    m_classify = row.Add("Classify ...", "vandrag_16px.png", 60, this, &ZRK_ClsNetDlg::ClassifyFiles);
    m_batch = row.Add("Batch ...", "play_16px.png", 60, this, &ZRK_ClsNetDlg::BatchClassify);
    // No slot here: a press opens the menu attached below, and the menu entries do the saving.
    m_save = row.Add("Save", "save_16px.png");
    row.AddStretch();
    m_selectAll = row.Add("Select All", "select_16px.png", 80, this, &ZRK_ClsNetDlg::SelectAllShares);
    m_unselectAll = row.Add("Unselect All", nullptr, 80, this, &ZRK_ClsNetDlg::UnselectAllShares);
    m_viewLog = row.Add("View Log", nullptr, 68, this, &ZRK_ClsNetDlg::ViewNetworkSearchLog);
    row.AddStretch();
    m_close = row.Add("Close", nullptr, 60, this, &QDialog::accept);
    auto* saveMenu = new QMenu(m_save);
    // Each action keeps a reference to its table entry. This holds after the constructor has
    // returned because kReports lives as long as the program.
    for (const ListReport& report : kReports) {
        if (&report == &kReports[5]) saveMenu->addSeparator();
        saveMenu->addAction(WPQ_Style::Icon(report.icon), report.menuText, this,
                            [this, &report] { SaveList(report.shares, report.format); });
    }
    m_save->setMenu(saveMenu);
    // The menu opens on the press itself. The default mode of a tool button would open it only
    // after the button is held down.
    m_save->setPopupMode(QToolButton::InstantPopup);

    setMinimumSize(720, 360);
    resize(720, 360);
    m_close->setFocus();
}

// Works from the two codes alone. With 7 (Total, descending) current, a click on Total gives 6. A
// click on Server gives 0, since 7 is not that column's ascending code, and a second click there
// gives 1.
uint32_t ZRK_ClsNetDlg::NextSortCode(int column, uint32_t current)
{
    // The icon column and numbers outside the table keep the current code, so the table is never
    // read out of bounds.
    if (column <= 0 || column >= int(sizeof kSortColumns / sizeof kSortColumns[0])) return current;
    const SortColumn& c = kSortColumns[column];
    // A second click on the same column reverses the order.
    if (c.textFirst) return current == c.ascending ? c.descending : c.ascending;
    return current == c.descending ? c.ascending : c.descending;
}

int ZRK_ClsNetDlg::FillDialog()
{
    // Code 7 is Total, descending, in kSortColumns: the largest servers come first, and a first
    // click on Total turns to 6.
    m_sortCode = 7;
    // Sorting comes before filling, because the rows are added in the order of the manager's list.
    if (m_manager) m_manager->SortServers(m_sortCode);
    UpdateStatusLine();
    return FillServersView();
}

// Rebuilds the rows from the records in list order and always returns 1, also without a manager.
int ZRK_ClsNetDlg::FillServersView()
{
    // Deletes the row items and the highlighting with them. Pointers to rows are dead after this,
    // and until a row is picked again ChosenRows returns all servers.
    m_list->clear();
    if (!m_manager) return 1;
    for (auto* item = m_manager->GetServerList()->GetHead(); item; item = item->GetNext()) {
        ZRK_NetEnumServer* server = item->GetValue();
        if (!server) continue;
        auto* row = new QTreeWidgetItem(m_list);
        row->setIcon(0, WPQ_Style::Icon(WPQ_NetRows::ServerIcon(server, m_userConfig, "ready_16px.png")));
        row->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(server)));
        row->setText(1, QString::fromUtf8(server->GetHostName()));
        // An empty comment is shown as "NA", so the cell does not look like a value that failed to
        // load.
        row->setText(2, server->GetComment()[0] ? QString::fromUtf8(server->GetComment()) : QString("NA"));
        row->setText(3, QString::number(server->GetShareCount()));
        row->setText(4, QString::number(server->GetSelectedShareCount()));
        row->setText(5, Size(server->GetTotalDiskSpace(1)));
        row->setText(6, Size(server->GetUsedDiskSpace(1)));
        row->setText(7, Size(server->GetFreeDiskSpace(1)));
        // A server without a known size gets no bar.
        if (server->GetTotalDiskSpace(0))
            row->setData(8, WPQ_PercentDelegate::kPercentRole, server->GetFreeSpacePercent());
    }
    // A host name is shown whole ("host:port" is longer than the column).
    m_list->resizeColumnToContents(1);
    // Fitting to short names may shrink the column, so the width set in the constructor is kept as
    // the lower limit.
    if (m_list->columnWidth(1) < 80) m_list->setColumnWidth(1, 80);
    return 1;
}

// Two plurals are worked out separately. One server without a choice reads "1 Network Server or
// NAS Storage Device, No Selected Shares"; two servers with one share end in "1 Selected Share".
int ZRK_ClsNetDlg::UpdateStatusLine()
{
    const uint32_t servers = m_manager ? m_manager->GetServerCount() : 0;
    const uint32_t selected = m_manager ? m_manager->GetSelectedShares() : 0;
    const char* plural = servers == 1 ? "" : "s";
    char text[ZRK_NAME_SIZE];
    // The text made by to_string is a temporary that lives until this whole statement ends, so its
    // c_str may be used inside the call but must not be kept in a variable beforehand.
    ZRK_Format(text, sizeof text, "%lu Network Server%s or NAS Storage Device%s, %s Selected Share%s",
               (unsigned long)servers, plural, plural, selected ? std::to_string(selected).c_str() : "No",
               selected == 1 ? "" : "s");
    m_status->SetStatusString(selected ? ZRK_StatusLabel::kFilter : ZRK_StatusLabel::kAction, text);
    return 1;
}

// For use after share choices have changed. It does not sort again: with the rows ordered by
// Selected, new counts appear in the old order until the next header click.
void ZRK_ClsNetDlg::Refill()
{
    FillServersView();
    UpdateStatusLine();
}

// The next code has to be known before the manager sorts, and the manager has to sort before the
// rows are rebuilt. The status line is left alone, since sorting changes no count.
void ZRK_ClsNetDlg::ViewSectionClicked(int section)
{
    if (section <= 0 || !m_manager) return;
    m_sortCode = NextSortCode(section, m_sortCode);
    m_list->header()->setSortIndicatorShown(true);
    // An odd code is descending: 7 shows the descending arrow on Total, 6 the ascending one.
    m_list->header()->setSortIndicator(section, m_sortCode % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_manager->SortServers(m_sortCode);
    FillServersView();
}

// The row must not be null. Its host name goes back to UTF-8, the form it had in the record, and
// is looked up in the manager; both a successful return and a pointer that was set are required.
ZRK_NetEnumServer* ZRK_ClsNetDlg::ServerOfRow(QTreeWidgetItem* row, const char* caller)
{
    const QByteArray host = row->text(1).toUtf8();
    ZRK_NetEnumServer* server = nullptr;
    if (m_manager && m_manager->GetServer(host.constData(), &server) && server) return server;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsNetDlg::%s: invalid server host name - %s",
                                              caller, host.constData());
    return nullptr;
}

QList<QTreeWidgetItem*> ZRK_ClsNetDlg::ChosenRows() const
{
    QTreeWidgetItem* current = m_list->currentItem();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        // The tests on the current row give the same answer for each row of the loop, so it takes
        // either all rows or just the highlighted ones. A current row that was unhighlighted while
        // others stayed highlighted means all rows. The result is in display order.
        if (!current || !current->isSelected() || row->isSelected()) rows << row;
    }
    return rows;
}

// The signal's arguments are ignored in favour of the current row, which must also be highlighted.
void ZRK_ClsNetDlg::ServerClicked(QTreeWidgetItem*, int)
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row || !row->isSelected()) return;
    ZRK_NetEnumServer* server = ServerOfRow(row, "ServerClicked");
    if (!server) return;
    ZRK_NetworkServerDlg dialog(this, m_config, m_userConfig, server);
    // UpdateServer runs only once the dialog has been accepted; a failed fill or a cancel leaves
    // here without a refill.
    if (!dialog.FillDialog() || dialog.exec() != QDialog::Accepted) return;
    dialog.UpdateServer();
    Refill();
}

// One row that cannot be resolved fails the whole call, so a classification never starts on part
// of the choice. The list may then already hold shares of earlier rows; callers must not use it
// after 0.
int ZRK_ClsNetDlg::GetSelectedServersShares(ZRK_List<uint32_t>* list)
{
    for (QTreeWidgetItem* row : ChosenRows()) {
        ZRK_NetEnumServer* server = ServerOfRow(row, "GetSelectedServersShares");
        if (!server) return 0;
        if (!server->GetSelectedShares(list)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "ZRK_ClsNetDlg::GetSelectedServersShares: cannot get selected shares from - %s",
                server->GetHostName());
            return 0;
        }
    }
    // Tested once after the loop, so the message is about the choice as a whole and not about each
    // server.
    if (list->Count() == 0) {
        WPQ_Prompter::Information(this, "No accessible network shares in the selected servers.");
        return 0;
    }
    return 1;
}

// Collects pointers to the manager's records, not copies. Servers without a selected share are
// left out silently, and the user is told only when none remains.
int ZRK_ClsNetDlg::GetSelectedServers(ZRK_List<ZRK_NetEnumServer*>* list)
{
    for (QTreeWidgetItem* row : ChosenRows()) {
        ZRK_NetEnumServer* server = ServerOfRow(row, "GetSelectedServers");
        if (!server) return 0;
        if (server->GetSelectedShareCount() > 0) list->AddItemToTail(server);
    }
    if (list->Count() == 0) {
        WPQ_Prompter::Information(this, "Please, select one or more network shares.");
        return 0;
    }
    return 1;
}

void ZRK_ClsNetDlg::ClassifyFiles()
{
    ZRK_List<uint32_t> shares;
    // The actions are tested first, so no message about shares appears when there is nothing to
    // start. The list is on this stack frame and its address is good only during the call.
    if (m_session->GetActions() && GetSelectedServersShares(&shares)) m_session->GetActions()->DoClassifyFiles(&shares);
}

// The servers are collected before the command chooser opens, so a user without selected shares is
// told at once instead of after choosing commands.
void ZRK_ClsNetDlg::BatchClassify()
{
    ZRK_List<ZRK_NetEnumServer*> servers;
    if (!GetSelectedServers(&servers)) return;
    ZRK_ClnBatchClassify batch(this, m_session, m_config, m_userConfig, "ZRK_ClsNetDlg::BatchClassify: ");
    if (!batch.ChooseCommands(1)) return;
    for (auto* item = servers.GetHead(); item; item = item->GetNext()) {
        ZRK_NetEnumServer* server = item->GetValue();
        for (auto* s = server->GetShareList()->GetHead(); s; s = s->GetNext()) {
            const ZRK_NetEnumShare* share = s->GetValue();
            // A chosen server may still have unselected shares, which are skipped. A share that
            // cannot be added ends the slot before Submit, so no batch starts with a share
            // missing.
            if (share && share->IsSelected() && !batch.AddShare(server->GetHostName(), share->GetNetworkPath())) return;
        }
    }
    batch.Submit();
}

// path must have room for ZRK_PATH_SIZE bytes. Cancelling and a path that cannot be normalized
// both return 0, so the caller has one case to handle: save nothing.
int ZRK_ClsNetDlg::BuildReportFileName(const char* caption, const char* title, const char* extension,
                                       const char* filter, char* path)
{
    char folder[ZRK_PATH_SIZE] = "";
    // Without a user folder the proposal falls back to the system disk, so the save box still
    // opens with a full path.
    if (!ZRK_GetUserDir(folder, sizeof folder)) ZRK_GetSystemDisk(folder, sizeof folder);
    char when[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    // The texts are filled in by one arg call, in a single pass. With chained calls, a "%1" inside
    // a folder name would be taken for a placeholder. The pattern gives "<folder>/<family> Network
    // Servers Report <when>.pdf".
    const QString proposed = QString("%1/%2 %3 %4.%5")
                                 .arg(QString::fromUtf8(folder),
                                      QString::fromUtf8(WPQ_GetFamilyNameEx(m_config ? m_config->GetProductType() : 0)),
                                      QString::fromUtf8(title), QString::fromUtf8(when), QString::fromUtf8(extension));
    const QString chosen = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, caption, proposed, filter);
    if (chosen.isEmpty()) return 0;
    return ZRK_NormalizePath(chosen.toUtf8().constData(), path, ZRK_PATH_SIZE, 1) ? 1 : 0;
}

int ZRK_ClsNetDlg::SaveList(int shares, uint32_t format)
{
    // Besides giving the texts of the save box, the lookup checks the pair: an unlisted format
    // ends here with 0.
    const ListReport* report = FindReport(shares, format);
    if (!report || !m_manager) return 0;
    ZRK_NetEnumReporter reporter(m_config, m_userConfig);
    char path[ZRK_PATH_SIZE] = "";
    if (!BuildReportFileName(report->caption, shares ? "Network Shares Report" : "Network Servers Report",
                             report->extension, report->filter, path))
        return 0;
    // The reporter gets the manager's whole server list, so highlighted rows do not limit the
    // report.
    const int saved = shares ? reporter.SaveShareList(m_manager->GetServerList(), format, path)
                             : reporter.SaveServerList(m_manager->GetServerList(), format, path);
    if (saved) WPQ_Prompter::Information(this, "Operation Successfully Completed");
    return saved;
}

// This slot and the Save slots below take no arguments, so each fixes one pair of list and format.
// The pair has to exist in kReports, or SaveList returns 0 without asking for a file.
void ZRK_ClsNetDlg::SaveServerListHtml()
{
    SaveList(0, 0);
}

void ZRK_ClsNetDlg::SaveServerListText()
{
    SaveList(0, 1);
}

void ZRK_ClsNetDlg::SaveServerListCsv()
{
    SaveList(0, 2);
}

void ZRK_ClsNetDlg::SaveServerListPdf()
{
    SaveList(0, 6);
}

void ZRK_ClsNetDlg::SaveServerListExcel()
{
    SaveList(0, 15);
}

void ZRK_ClsNetDlg::SaveShareListHtml()
{
    SaveList(1, 0);
}

void ZRK_ClsNetDlg::SaveShareListText()
{
    SaveList(1, 1);
}

void ZRK_ClsNetDlg::SaveShareListCsv()
{
    SaveList(1, 2);
}

void ZRK_ClsNetDlg::SaveShareListPdf()
{
    SaveList(1, 6);
}

void ZRK_ClsNetDlg::SaveShareListExcel()
{
    SaveList(1, 15);
}

void ZRK_ClsNetDlg::ViewNetworkSearchLog()
{
    ZRK_NetEnumDlg log(this, m_manager, 0, 0);
    log.UpdateDialog();
    log.exec();
}

// Works on the whole search whatever rows are highlighted, unlike SelectRows, and refills so the
// Selected column and the status line follow.
void ZRK_ClsNetDlg::SelectAllShares()
{
    if (m_manager) m_manager->SelectAllShares(1);
    Refill();
}

void ZRK_ClsNetDlg::UnselectAllShares()
{
    if (m_manager) m_manager->SelectAllShares(0);
    Refill();
}

// Unlike ChosenRows it does not fall back to all rows: without a highlighted current row the user
// is asked to pick some, so a stray menu click does not change every server.
void ZRK_ClsNetDlg::SelectRows(int select)
{
    QTreeWidgetItem* current = m_list->currentItem();
    if (!current || !current->isSelected()) {
        WPQ_Prompter::Information(this, "Select one or more servers or NAS storage devices.");
        return;
    }
    for (QTreeWidgetItem* row : m_list->selectedItems()) {
        ZRK_NetEnumServer* server = ServerOfRow(row, "SelectNetworkShares");
        if (!server) return;
        server->SelectAllShares(select);
    }
    // Must stay after the loop, because refilling deletes the row items the loop walks over.
    Refill();
}

void ZRK_ClsNetDlg::SelectNetworkShares()
{
    SelectRows(1);
}

void ZRK_ClsNetDlg::UnselectNetworkShares()
{
    SelectRows(0);
}

// An ordinary method that the list view calls for its right clicks, not an override of Qt's
// handler, whose name starts in lower case.
void ZRK_ClsNetDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(WPQ_Style::Icon("vandrag_16px.png"), "Classify Files ...", this, &ZRK_ClsNetDlg::ClassifyFiles);
    menu.addAction(WPQ_Style::Icon("play_16px.png"), "Batch Classification ...", this, &ZRK_ClsNetDlg::BatchClassify);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("select_16px.png"), "Select Network Shares", this,
                   &ZRK_ClsNetDlg::SelectNetworkShares);
    menu.addAction("Unselect Network Shares", this, &ZRK_ClsNetDlg::UnselectNetworkShares);
    menu.addSeparator();
    menu.addAction(WPQ_Style::Icon("profile_16px.png"), "Network Search Log ...", this,
                   &ZRK_ClsNetDlg::ViewNetworkSearchLog);
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
