// Menus of a results pane (the results tree's context menu, "Top Files" and
// "Charts"), the charts and the report information.
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_DateRecord.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_BarsChartDlg.h"
#include "dialogs/ZRK_ChartDlg.h"
#include "dialogs/ZRK_FilterProgressDlg.h"
#include "dialogs/ZRK_ReportInfoDlg.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "report/ZRK_ClsReport.h"

#include <QContextMenuEvent>
#include <QMenu>

// Builds the pane's menus and runs the chart commands. The context menu has one layout for the
// desktop tree and one that needs a current row, and both fill their top files submenu through the
// same builder. Top files and chart entries have no slot of their own: each carries a number in
// its action's data, and one handler serves the whole menu. For charts the number is the
// classification mode. ChartsMenuTriggered reads it back, classifies the current level with a
// classifier of its own and passes the resulting categories to a chart dialog, except for mode 1,
// which is charted straight from the report.
int ZRK_ClsResultsPane::ClsViewContextMenu(QContextMenuEvent* event)
{
    const WPQ_ClsRowKind kind = RowKind(SelectedCurrent());
    QMenu menu(this);
    // The desktop's menu has its entries for every row, and those of the
    // current row's kind first; the client's needs a selected current row.
    if (m_program.desktopTree) {
        BuildDesktopMenu(&menu, kind);
        // Blocks until the menu closes, and the chosen slot runs within the call, so the menu can
        // live on the stack.
        menu.exec(event->globalPos());
        return 1;
    }
    // Without a current row no menu is shown, and the 0 tells the caller so; both layouts return 1
    // once their menu has been shown.
    if (kind == WPQ_ClsRowKind::None) return 0;
    // Binds an entry to a slot of this pane that takes no arguments, so the slots read the
    // selection from the view themselves. A null icon gives an entry with text only.
    auto add = [&](QMenu* m, const char* icon, const char* text, void (ZRK_ClsResultsPane::*slot)()) {
        if (icon)
            m->addAction(WPQ_Style::Icon(icon), text, this, slot);
        else
            m->addAction(text, this, slot);
    };
    add(&menu, ":/images/search_16px.png", "Search ...", &ZRK_ClsResultsPane::SearchFiles);
    add(&menu, ":/images/analyze_16px.png", "Analyze ...", &ZRK_ClsResultsPane::AnalyzeFiles);
    menu.addSeparator();
    QMenu* top = menu.addMenu(WPQ_Style::Icon(":/images/reports_16px.png"), "Top Files");
    BuildTopFilesMenu(top);
    // Connected to the submenu rather than to the whole menu, so the handler sees top files
    // entries alone. Those entries have no slot, and without this connection choosing one would do
    // nothing.
    connect(top, &QMenu::triggered, this, &ZRK_ClsResultsPane::TopFilesMenuTriggered);
    menu.addSeparator();
    add(&menu, ":/images/file_copy_16px.png", "Copy To ...", &ZRK_ClsResultsPane::CopyFiles);
    add(&menu, ":/images/file_move_16px.png", "Move To ...", &ZRK_ClsResultsPane::MoveFiles);
    add(&menu, ":/images/hard_link_16px.png", "Link To ...", &ZRK_ClsResultsPane::LinkFiles);
    menu.addSeparator();
    add(&menu, ":/images/gzip_folder_16px.png", "Compress Selected ...", &ZRK_ClsResultsPane::CompressFiles);
    menu.addSeparator();
    add(&menu, ":/images/gzip_copy_16px.png", "Compress and Copy To ...", &ZRK_ClsResultsPane::CopyFilesGZip);
    add(&menu, ":/images/gzip_move_16px.png", "Compress and Move To ...", &ZRK_ClsResultsPane::MoveFilesGZip);
    menu.addSeparator();
    add(&menu, ":/images/file_delete_16px.png", "Delete Selected Files ...", &ZRK_ClsResultsPane::DeleteFiles);
    menu.addSeparator();
    if (kind == WPQ_ClsRowKind::File) {
        add(&menu, nullptr, "Open With ...", &ZRK_ClsResultsPane::OpenFileWith);
        add(&menu, nullptr, "Open Location ...", &ZRK_ClsResultsPane::OpenFileLocation);
        menu.addSeparator();
        add(&menu, ":/images/database_16px.png", "Export To SQL Database", &ZRK_ClsResultsPane::ExportToDatabase);
        add(&menu, nullptr, "Copy File Names To Clipboard ...", &ZRK_ClsResultsPane::CopyFileNamesToClipboard);
        add(&menu, nullptr, "Copy Details To Clipboard ...", &ZRK_ClsResultsPane::CopyDetailsToClipboard);
        add(&menu, nullptr, "Properties ...", &ZRK_ClsResultsPane::FileProperties);
    } else {
        add(&menu, ":/images/database_16px.png", "Export To SQL Database", &ZRK_ClsResultsPane::ExportToDatabase);
        add(&menu, nullptr, "Copy Details To Clipboard ...", &ZRK_ClsResultsPane::CopyDetailsToClipboard);
        // None has returned above and File has its own branch, so a row that is not a group must
        // be a class here.
        add(&menu, nullptr, "Open Category ...",
            kind == WPQ_ClsRowKind::Group ? &ZRK_ClsResultsPane::OpenGroup : &ZRK_ClsResultsPane::OpenClass);
    }
    menu.exec(event->globalPos());
    return 1;
}

// Fills a menu that the caller owns and shows. The kind decides the opening section and whether
// Properties is added at the end; the entries between them are there for every kind, None
// included.
void ZRK_ClsResultsPane::BuildDesktopMenu(QMenu* menu, WPQ_ClsRowKind kind)
{
    auto add = [&](QMenu* m, const char* icon, const char* text, void (ZRK_ClsResultsPane::*slot)()) {
        if (icon)
            m->addAction(WPQ_Style::Icon(icon), text, this, slot);
        else
            m->addAction(text, this, slot);
    };
    switch (kind) {
    case WPQ_ClsRowKind::File:
        add(menu, nullptr, "Open File", &ZRK_ClsResultsPane::OpenFile);
        add(menu, nullptr, "Open File With ...", &ZRK_ClsResultsPane::OpenFileWith);
        add(menu, ":/images/dir_16px.png", "Open File Location ...", &ZRK_ClsResultsPane::OpenFileLocation);
        menu->addSeparator();
        break;
    case WPQ_ClsRowKind::Group:
        add(menu, nullptr, "Open Category", &ZRK_ClsResultsPane::OpenGroup);
        menu->addSeparator();
        break;
    case WPQ_ClsRowKind::Class:
        add(menu, nullptr, "Open Category", &ZRK_ClsResultsPane::OpenClass);
        menu->addSeparator();
        break;
    case WPQ_ClsRowKind::None: break;
    }
    add(menu, ":/images/search_16px.png", "Search ...", &ZRK_ClsResultsPane::SearchFiles);
    add(menu, ":/images/analyze_16px.png", "Analyze ...", &ZRK_ClsResultsPane::AnalyzeFiles);
    menu->addSeparator();
    QMenu* top = menu->addMenu(WPQ_Style::Icon(":/images/reports_16px.png"), "View Top Files");
    BuildTopFilesMenu(top);
    connect(top, &QMenu::triggered, this, &ZRK_ClsResultsPane::TopFilesMenuTriggered);
    menu->addSeparator();
    add(menu, ":/images/database_16px.png", "Export To SQL Database", &ZRK_ClsResultsPane::ExportToDatabase);
    add(menu, nullptr, "Copy To Clipboard", &ZRK_ClsResultsPane::CopyToClipboard);
    menu->addSeparator();
    add(menu, ":/images/hard_link_16px.png", "Link Categories ...", &ZRK_ClsResultsPane::LinkFiles);
    add(menu, nullptr, "Move and Link ...", &ZRK_ClsResultsPane::MoveAndLinkFiles);
    menu->addSeparator();
    // QMenu collapses neighbouring separators by default, so the two show as one line.
    menu->addSeparator();
    add(menu, ":/images/file_copy_16px.png", "Copy To Directory ...", &ZRK_ClsResultsPane::CopyFiles);
    add(menu, ":/images/file_move_16px.png", "Move To Directory ...", &ZRK_ClsResultsPane::MoveFiles);
    menu->addSeparator();
    add(menu, ":/images/gzip_folder_16px.png", "Compress Selected ...", &ZRK_ClsResultsPane::CompressFiles);
    menu->addSeparator();
    add(menu, ":/images/gzip_copy_16px.png", "Compress and Copy To ...", &ZRK_ClsResultsPane::CopyFilesGZip);
    add(menu, ":/images/gzip_move_16px.png", "Compress and Move To ...", &ZRK_ClsResultsPane::MoveFilesGZip);
    menu->addSeparator();
    add(menu, ":/images/file_delete_16px.png", "Delete ...", &ZRK_ClsResultsPane::DeleteFiles);
    if (kind == WPQ_ClsRowKind::File) {
        menu->addSeparator();
        add(menu, nullptr, "Properties ...", &ZRK_ClsResultsPane::FileProperties);
    }
}

// The number in the action's data is the entry's identity: handlers receive the QAction and get
// the number back with data().toUInt(), as ChartsMenuTriggered does. The text can be reworded
// freely, but the number has to agree with the handler.
int ZRK_ClsResultsPane::AddMenuAction(QMenu* menu, const char* icon, const char* text, uint32_t data)
{
    QAction* action = menu->addAction(WPQ_Style::Icon(icon), QString::fromUtf8(text));
    action->setData(QVariant(data));
    return 1;
}

int ZRK_ClsResultsPane::AddChartAction(QMenu* menu, const char* icon, const char* text, uint32_t data)
{
    return AddMenuAction(menu, icon, text, data);
}

// The numbers 0 to 8 run on across the three sections. The caller must connect the menu's
// triggered signal, as both context menu layouts do, because nothing is connected here.
int ZRK_ClsResultsPane::BuildTopFilesMenu(QMenu* menu)
{
    const char* size = ":/images/top_files_16px.png";
    AddMenuAction(menu, size, "View Top 20 Files Sorted By the File Size ...", 0);
    AddMenuAction(menu, size, "View Top 100 Files Sorted By the File Size ...", 1);
    AddMenuAction(menu, size, "View Top 500 Files Sorted By the File Size ...", 2);
    menu->addSeparator();
    const char* date = ":/images/date_16px.png";
    AddMenuAction(menu, date, "View Top 100 Files Created or Modified Today ...", 3);
    AddMenuAction(menu, date, "View Top 100 Files Created or Modified Last Week ...", 4);
    AddMenuAction(menu, date, "View Top 100 Files Created or Modified Last Month ...", 5);
    menu->addSeparator();
    const char* time = ":/images/time_16px.png";
    AddMenuAction(menu, time, "View Top 100 Files Accessed More Than 1 Year Ago ...", 6);
    AddMenuAction(menu, time, "View Top 100 Files Accessed More Than 3 Years Ago ...", 7);
    AddMenuAction(menu, time, "View Top 100 Files Accessed More Than 5 Years Ago ...", 8);
    return 1;
}

int ZRK_ClsResultsPane::BuildChartsMenu(QMenu* menu)
{
    // The last argument is a classification mode, not a position, which is why the numbers jump.
    // They are the modes that BuildFilterRules switches on, apart from 1, which has no filter
    // builder.
    AddChartAction(menu, ":/images/plugin_16px.png", "Disk Space Usage By Category ...", 1);
    AddChartAction(menu, ":/images/profiles_16px.png", "Disk Space Usage By Extension ...", 0);
    AddChartAction(menu, ":/images/size_16px.png", "Disk Space Usage By File Size ...", 2);
    AddChartAction(menu, ":/images/attr_16px.png", "Disk Space Usage By Attributes ...", 15);
    AddChartAction(menu, ":/images/folder_16px.png", "Disk Space Usage By Top Directory ...", 16);
    AddChartAction(menu, ":/images/user_16px.png", "Disk Space Usage By User Name ...", 3);
    struct Family {
        const char* icon;
        const char* what;
        uint32_t first;
    };
    // The first field is the mode of the family's creation entry; modification and last access
    // must be the next two modes in that order.
    const Family families[] = {{":/images/time_16px.png", "Time", 4},
                               {":/images/date_16px.png", "Date", 7},
                               {":/images/year_16px.png", "Year", 17},
                               {":/images/time_16px.png", "Hour", 21}};
    for (const Family& f : families) {
        menu->addSeparator();
        const char* const times[] = {"Creation", "Modification", "Last Access"};
        for (uint32_t i = 0; i < 3; ++i) {
            char text[260];
            ZRK_Format(text, sizeof text, "Disk Space Usage By %s %s ...", times[i], f.what);
            // For the Year family with i = 2 this gives mode 17 + 2 = 19 under the text "Disk
            // Space Usage By Last Access Year ...". The buffer can be reused on each pass because
            // AddMenuAction copies the text into a QString.
            AddChartAction(menu, f.icon, text, f.first + i);
        }
    }
    menu->addSeparator();
    return 1;
}

void ZRK_ClsResultsPane::ChartsMenuTriggered(QAction* action)
{
    if (!action) return;
    // A local classifier, so the options set below last for this chart and leave the pane's
    // m_classifier as it is.
    ZRK_ClsClassifier classifier(m_config, m_userConfig, m_options, nullptr);
    if (m_report->GetTotalFiles() == 0) {
        WPQ_Prompter::Information(Dialogs(), "No data to display.");
        return;
    }
    const uint32_t kind = action->data().toUInt();
    // The classes are already in the report, so this mode needs no classification run and returns
    // before the classifier is initialised. The last argument picks the measure: 0 for disk space,
    // 1 for the number of files.
    if (kind == 1) {
        ZRK_ChartDlg chart(Dialogs(), m_config);
        if (!chart.AddChart("Disk Space Usage Per Class", m_report, m_level.Group(), m_level.IsFilterActive(), 0) ||
            !chart.AddChart("Number of Files Per Class", m_report, m_level.Group(), m_level.IsFilterActive(), 1))
            return;
        chart.FillDialog();
        chart.exec();
        return;
    }
    // A report made without user names has nothing to group by, so the user chooses between
    // fetching the names now and giving up the chart. Any answer but Ok ends the call before work
    // starts.
    if (kind == 3 && !m_report->GetShowUsers()) {
        if (WPQ_Prompter::Ask(Dialogs(), QMessageBox::Information, "Message",
                              "The current file classification results contain no files user names.\n"
                              "Press the 'Ok' button to inquire files user names from the file system\n"
                              "or open the file classification options dialog and enable the option\n"
                              "to process and display files user names.",
                              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        classifier.SetFetchUserNames(1);
    }
    // The mode alone decides between the bar dialog and the other one. The bar options have to be
    // set here, ahead of Init and ClassifyModule.
    const int bars = WPQ_GetClsModeChartType(kind) == 1;
    if (bars) {
        classifier.SetBuildShortNames(1);
        classifier.SetPreBuildCategories(1);
        if (kind >= 17 && kind <= 19) {
            tagZRK_DATE today{};
            ZRK_GetCurrentDate(&today);
            // Limits year charts to a window that ends with the current year: in 2024 the bounds
            // are 2009 and 2024.
            classifier.SetMinYear(uint32_t(today.year) - 15);
            classifier.SetMaxYear(uint32_t(today.year));
        }
    }
    if (!classifier.Init()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot init classifier");
        return;
    }
    // The scope is the level shown: its group and class, with the filter flag passed along so that
    // the chart can match a filtered list. The progress dialog below then starts the run.
    if (!classifier.ClassifyModule(m_report, m_level.Group(), m_level.Class(), kind, m_level.IsFilterActive())) return;
    ZRK_FilterProgressDlg progress(Dialogs(), &classifier);
    // The dialog's result is not looked at, unlike in ClsSetFilters. If the start fails, no dialog
    // appears and the code goes on to the charts with whatever the category hash holds.
    if (progress.StartProcess()) progress.exec();
    // A cancelled run still shows the categories found so far.
    if (classifier.GetProcessStatus() == ZRK_STATUS_RUNNING) classifier.StopProcess();
    char space[260], files[260];
    ZRK_Format(space, sizeof space, "Disk Space Usage Per %s", classifier.GetClsModeDescription());
    ZRK_Format(files, sizeof files, "Number of Files Per %s", classifier.GetClsModeDescription());
    if (bars) {
        ZRK_BarsChartDlg chart(Dialogs(), m_config);
        // One category hash feeds both charts, with 0 for the space and 1 for the file counts. The
        // hash comes from the classifier, which is declared earlier in the function and so
        // outlives the dialog. If either chart cannot be added, the dialog is not shown at all.
        if (!chart.AddChart(space, nullptr, m_report->GetDate(), m_report->GetTime(), m_report->GetHostName(), space,
                            classifier.GetCatHash(), classifier.GetClsModeDescription(), 0, "Disk Space Usage") ||
            !chart.AddChart(files, nullptr, m_report->GetDate(), m_report->GetTime(), m_report->GetHostName(), files,
                            classifier.GetCatHash(), classifier.GetClsModeDescription(), 1, "Number Of Files"))
            return;
        chart.FillDialog();
        chart.exec();
        return;
    }
    ZRK_ChartDlg chart(Dialogs(), m_config);
    // Same pairing as for the bars, but this dialog takes the report and group themselves instead
    // of the date, time and host name.
    if (!chart.AddChart(space, m_report, m_level.Group(), classifier.GetCatHash(), classifier.GetClsModeDescription(),
                        0) ||
        !chart.AddChart(files, m_report, m_level.Group(), classifier.GetCatHash(), classifier.GetClsModeDescription(),
                        1))
        return;
    chart.FillDialog();
    chart.exec();
}

void ZRK_ClsResultsPane::ViewReportInfo()
{
    ZRK_ReportInfoDlg dialog(Dialogs(), "Report Info", 1);
    dialog.FillDialog(m_report->GetResults());
    dialog.exec();
}
