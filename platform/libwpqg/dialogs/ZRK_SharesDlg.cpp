/*
 * Presents the shares of a network search for checking, opening and exporting. The selection is
 * read from the share objects of m_manager, not from the rows, so the status line, the main
 * action, the export and both GetSelectedShares agree on it. m_network chooses between a tree of
 * servers and a flat list of shares. The constructor only builds the widgets; FillDialog brings in
 * the rows. The main action merely accepts the dialog, and the caller then fetches the shares with
 * GetSelectedShares.
 */
#include "dialogs/ZRK_SharesDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Shell.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/WPQ_NetRows.h"
#include "dialogs/ZRK_NetEnumDlg.h"
#include "engine/WPQ_Product.h"
#include "net/ZRK_NetEnumManager.h"
#include "widgets/WPQ_ButtonRow.h"
#include "widgets/ZRK_StatusLabel.h"
#include "widgets/ZRK_ToolButton.h"
#include "writers/ZRK_NetEnumReporter.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <vector>

using namespace WPQ_DialogKit;

namespace
{

// The list report formats by the extension of a file.
struct ExportFormat {
    const char* extension;
    uint32_t code;
    const char* filter;
};
// The first entry is the fallback of ExportShareList for a missing or unknown extension, so HTML
// has to stay in front. The order is also that of the filters in the file dialog.
const ExportFormat kFormats[] = {
    {"html", 0, "HTML Files (*.html)"}, {"pdf", 6, "PDF Files (*.pdf)"},       {"xlsx", 15, "Excel Files (*.xlsx)"},
    {"txt", 1, "Text Files (*.txt)"},   {"csv", 2, "Excel CSV Files (*.csv)"},
};

} // namespace

// The flat list of shares: delegates with network 0.
ZRK_SharesDlg::ZRK_SharesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                             ZRK_NetEnumManager* manager, const char* icon, const char* text, const char* longText)
    : ZRK_SharesDlg(parent, config, userConfig, manager, icon, text, longText, 0)
{
}

ZRK_SharesDlg::ZRK_SharesDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                             ZRK_NetEnumManager* manager, const char* icon, const char* text, const char* longText,
                             int network)
    : QDialog(parent), m_config(config), m_userConfig(userConfig), m_manager(manager), m_network(network)
{
    Build(icon, text, longText);
}

void ZRK_SharesDlg::Build(const char* icon, const char* text, const char* longText)
{
    m_icon = Text(WPQ_Style::BareName(icon));
    m_longText = Text(longText);
    QVBoxLayout* layout = NewFrame(this, m_network ? "Network Servers and NAS Storage Devices" : "Network Shares",
                                   "network_drive_16px.png");
    setSizeGripEnabled(true);
    m_status = new ZRK_StatusLabel(this);
    layout->addWidget(m_status);
    m_list = WPQ_NetRows::NewTree(this, m_network ? "Server / Share" : "Network Share");
    m_list->setRootIsDecorated(m_network != 0);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list, 1);
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The signal carries just a point in the coordinates of the viewport. The event adds the
        // global position, which the menu needs to open under the pointer.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_list->viewport()->mapToGlobal(at));
        ContextMenuEvent(&event);
    });
    // A changed check box also arrives as itemChanged, which keeps the counts in step with the
    // rows.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] { UpdateStatusLine(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) {
        // Rows without a share are ignored here, so a double click on a server doesn't bring up
        // OpenShare's message.
        if (WPQ_NetRows::ShareOf(row)) OpenShare();
    });
    AddLine(this, layout);
    WPQ_ButtonRow row(this, layout);
    m_buttons = row.GetLayout();
    // The caption is trimmed, so " Add " becomes "Add" and a blank one becomes "OK".
    m_main = row.Add(Text(text).trimmed().isEmpty() ? QString("OK") : Text(text).trimmed(),
                     m_icon.isEmpty() ? nullptr : m_icon.toUtf8().constData());
    m_main->setToolTip(m_longText);
    connect(m_main, &QToolButton::clicked, this, [this] { DoMainAction(); });
    row.Add("Open", "folder_16px.png", 60, this, &ZRK_SharesDlg::OpenShare)
        ->setToolTip("Open the share in the file manager");
    row.Add("Export ...", "save_16px.png", 80, this, &ZRK_SharesDlg::ExportShareList)
        ->setToolTip("Write the checked shares (or all) into a list report");
    row.AddStretch();
    row.Add("Select All", "select_16px.png", 80, this, &ZRK_SharesDlg::SelectAll);
    row.Add("Unselect All", nullptr, 80, this, &ZRK_SharesDlg::UnselectAll);
    row.Add("View Log", nullptr, 68, this, &ZRK_SharesDlg::ViewNetworkSearchLog);
    row.AddStretch();
    row.Add("Close", nullptr, 60, this, &QDialog::reject);
    resize(860, 460);
    setMinimumSize(720, 360);
}

// m_besideMain counts the buttons already placed beside the action, which keeps them in the order
// of the calls: with two there, the next goes to index 3. Otherwise the button takes the index of
// the last item, Close, and moves it one further; this relies on Close staying last in the layout.
ZRK_ToolButton* ZRK_SharesDlg::AddControlButton(const char* icon, const char* text, int beside)
{
    auto* button = new ZRK_ToolButton(this, Text(text), WPQ_Style::BareName(icon));
    // Beside the action, or just before Close.
    const int at = beside ? 1 + m_besideMain++ : m_buttons->count() - 1;
    m_buttons->insertWidget(at, button);
    return button;
}

int ZRK_SharesDlg::FillDialog()
{
    WPQ_NetRows::Fill(m_list, m_manager, m_userConfig, !m_network);
    UpdateStatusLine();
    return 1;
}

void ZRK_SharesDlg::UpdateStatusLine()
{
    const uint32_t servers = m_manager ? m_manager->GetServerCount() : 0;
    const uint32_t shares = WPQ_NetRows::CountShares(m_manager), selected = WPQ_NetRows::CountSelected(m_manager);
    // One plural ending fills both places of the server text. Two servers without a selection read
    // "2 Network Servers or NAS Storage Devices, No Selected Shares"; one selected share ends the
    // line with "1 Selected Share".
    QString text =
        m_network ? QString("%1 Network Server%2 or NAS Storage Device%2, ").arg(servers).arg(servers == 1 ? "" : "s")
                  : QString("%1 Network Share%2, ").arg(shares).arg(shares == 1 ? "" : "s");
    text += QString("%1 Selected Share%2")
                .arg(selected ? QString::number(selected) : QString("No"))
                .arg(selected == 1 ? "" : "s");
    m_status->SetStatusString(selected ? ZRK_StatusLabel::kFilter : ZRK_StatusLabel::kAction, text.toUtf8().constData(),
                              0);
}

// Walks the servers and their shares in list order and appends the network path as the item name,
// with 0 as the value. The list isn't cleared first, and when an item can't be added the earlier
// ones remain although the result is 0.
int ZRK_SharesDlg::GetSelectedShares(ZRK_List<uint32_t>* list)
{
    if (!list || !m_manager) return 0;
    int added = 0;
    for (auto* item = m_manager->GetServerList()->GetHead(); item; item = item->GetNext())
        for (auto* s = item->GetValue()->GetShareList()->GetHead(); s; s = s->GetNext()) {
            const ZRK_NetEnumShare* share = s->GetValue();
            // A selected share that is not accessible is left out, so the result can be 0 even
            // though something is checked.
            if (!share->IsSelected() || !share->IsAccessible()) continue;
            if (!list->AddItemToTail(0u, share->GetNetworkPath())) return 0;
            ++added;
        }
    // The message appears only while the dialog is on screen; a caller that asks after it has
    // closed just gets 0.
    if (!added && isVisible()) WPQ_Prompter::Information(this, "Select one or more network shares.");
    return added ? 1 : 0;
}

// Same walk and same conditions as the overload for paths, but the items point to the manager's
// own share objects. They are usable only as long as the manager keeps those shares.
int ZRK_SharesDlg::GetSelectedShares(ZRK_List<ZRK_NetEnumShare*>* list)
{
    if (!list || !m_manager) return 0;
    int added = 0;
    for (auto* item = m_manager->GetServerList()->GetHead(); item; item = item->GetNext())
        for (auto* s = item->GetValue()->GetShareList()->GetHead(); s; s = s->GetNext()) {
            ZRK_NetEnumShare* share = s->GetValue();
            if (!share->IsSelected() || !share->IsAccessible()) continue;
            if (!list->AddItemToTail(share, share->GetNetworkPath())) return 0;
            ++added;
        }
    if (!added && isVisible()) WPQ_Prompter::Information(this, "Select one or more network shares.");
    return added ? 1 : 0;
}

int ZRK_SharesDlg::DoMainAction()
{
    // Refusing here keeps the dialog open, so the user can still check a share.
    if (WPQ_NetRows::CountSelected(m_manager) == 0) {
        WPQ_Prompter::Information(this, "Select one or more network shares.");
        return 0;
    }
    accept();
    return 1;
}

void ZRK_SharesDlg::ContextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // Without a long text the entry takes the caption of the main button.
    menu.addAction(WPQ_Style::Icon(m_icon.toUtf8().constData()), m_longText.isEmpty() ? m_main->text() : m_longText,
                   this, [this] { DoMainAction(); });
    AddShareEntries(&menu);
    menu.exec(event->globalPos());
}

void ZRK_SharesDlg::AddShareEntries(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(WPQ_Style::Icon("folder_16px.png"), "Open Network Share ...", this, &ZRK_SharesDlg::OpenShare);
    menu->addAction(WPQ_Style::Icon("save_16px.png"), "Export Selected Shares ...", this,
                    &ZRK_SharesDlg::ExportShareList);
    menu->addSeparator();
    menu->addAction(WPQ_Style::Icon("profile_16px.png"), "View Network Search Log ...", this,
                    &ZRK_SharesDlg::ViewNetworkSearchLog);
}

void ZRK_SharesDlg::OpenShare()
{
    // Opening goes by the current row, whatever is checked. A server row or no row at all gives no
    // share and leads to the message.
    ZRK_NetEnumShare* share = WPQ_NetRows::ShareOf(m_list->currentItem());
    if (!share) {
        WPQ_Prompter::Information(this, "Select a network share to open.");
        return;
    }
    QByteArray url = WPQ_NetRows::ShareUrl(share->GetNetworkPath()).toUtf8();
    if (!ZRK_ShellExecute(url.constData(), nullptr))
        WPQ_Prompter::Information(this, "No program could open " + Text(url.constData()) + ".");
}

void ZRK_SharesDlg::ExportShareList()
{
    if (!m_manager) return;
    char home[ZRK_PATH_SIZE] = "";
    // The system disk stands in when the user's directory can't be determined.
    if (!ZRK_GetUserDir(home, sizeof home)) ZRK_GetSystemDisk(home, sizeof home);
    char when[ZRK_NAME_SIZE] = "";
    ZRK_GetDateTimeStringEx(when, sizeof when, "-", "");
    const QString start =
        QString("%1/%2 Network Shares Report %3.html").arg(Text(home), Text(WPQ_GetFamilyNameEx(0)), Text(when));
    QStringList filters;
    for (const ExportFormat& f : kFormats)
        filters << f.filter;
    QString path =
        WPQ_Prompter::ChoosePath(this, WPQ_PathKind::SaveFile, "Export Network Shares", start, filters.join(";;"));
    if (path.isEmpty()) return;
    const ExportFormat* format = nullptr;
    // The extension of the path decides the format, not the filter picked in the dialog, and case
    // doesn't matter: "List.PDF" is written as PDF.
    for (const ExportFormat& f : kFormats)
        if (QFileInfo(path).suffix().compare(f.extension, Qt::CaseInsensitive) == 0) format = &f;
    if (!format) {
        // The extension is appended, not replaced: "shares" becomes "shares.html" and "shares.doc"
        // becomes "shares.doc.html".
        path += ".html";
        format = &kFormats[0];
    }
    // The checked shares only, when some are checked: copies of their servers
    // that hold just those.
    ZRK_List<ZRK_NetEnumServer*> chosen;
    // chosen holds plain pointers, so copies must keep the servers alive until the reporter has
    // written them.
    std::vector<std::unique_ptr<ZRK_NetEnumServer>> copies;
    ZRK_List<ZRK_NetEnumServer*>* servers = m_manager->GetServerList();
    if (WPQ_NetRows::CountSelected(m_manager)) {
        for (auto* item = servers->GetHead(); item; item = item->GetNext()) {
            // Servers without a selected share are dropped, so the report doesn't list them.
            if (!item->GetValue()->GetSelectedShareCount()) continue;
            // Shares are deleted from this server below. That must not touch the manager's data,
            // so the copy needs share objects of its own.
            auto copy = std::make_unique<ZRK_NetEnumServer>(*item->GetValue());
            ZRK_NetEnumShares* shares = copy->GetShareList();
            for (auto* s = shares->GetHead(); s;) {
                // Fetched first because the item may be deleted in this pass. Of the shares A, B
                // and C with only B unchecked, A and C remain.
                auto* next = s->GetNext();
                if (!s->GetValue()->IsSelected()) {
                    // The share is deleted before its list item, because the item is what leads to
                    // it.
                    delete s->GetValue();
                    shares->DeleteListItem(s);
                }
                s = next;
            }
            chosen.AddItemToTail(copy.get(), copy->GetHostName());
            copies.push_back(std::move(copy));
        }
        // With nothing selected this is skipped, and the manager's complete list goes to the
        // reporter.
        servers = &chosen;
    }
    ZRK_NetEnumReporter reporter(m_config, m_userConfig);
    QByteArray file = path.toUtf8();
    if (reporter.SaveShareList(servers, format->code, file.constData()))
        WPQ_Prompter::Information(this, "Operation Successfully Completed");
    else
        WPQ_Prompter::Warning(this, "Cannot write " + path + ".");
}

void ZRK_SharesDlg::ViewNetworkSearchLog()
{
    // The log works on the same manager as this dialog and is filled before exec, which blocks
    // until it is closed.
    ZRK_NetEnumDlg log(this, m_manager, 0, 0);
    log.UpdateDialog();
    log.exec();
}

void ZRK_SharesDlg::SelectAll()
{
    SelectEvery(1);
}

void ZRK_SharesDlg::UnselectAll()
{
    SelectEvery(0);
}

// Sets the state in the manager first and then refreshes the rows from it; in the reverse order
// the rows would show the old state. The status line is updated explicitly, so the count doesn't
// depend on the refresh emitting itemChanged.
void ZRK_SharesDlg::SelectEvery(int selected)
{
    if (!m_manager) return;
    m_manager->SelectAllShares(selected);
    m_manager->SelectAllServers(selected);
    WPQ_NetRows::Refresh(m_list);
    UpdateStatusLine();
}
