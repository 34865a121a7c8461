// Top files and disk-space analysis of a results pane, over the files
// behind the selected rows (or the level shown).
#include "results/ZRK_ClsResultsPane.h"

#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "base/WPQ_Prompter.h"
#include "dialogs/ZRK_ProcessDlg.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsFileList.h"
#include "results/ZRK_ClsView.h"
#include "rules/ZRK_SearchRuleAge.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "size/ZRK_SizeCommand.h"
#include "size/ZRK_SizeManager.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "topfiles/ZRK_ClsFilesDlg.h"

#include <QAction>
#include <QThreadPool>

#include <memory>

namespace
{

// The rules of a "Top Files" entry: an age rule of each type with operator,
// value and unit; 0 when one cannot be made.
int AddAgeRules(ZRK_SearchRuleList* rules, ZRK_SearchRuleFactory* factory, std::initializer_list<uint32_t> types,
                uint32_t op, uint64_t value, uint32_t units)
{
    for (uint32_t type : types) {
        ZRK_SearchRule* rule = nullptr;
        if (!rules->AddRule(factory, type, &rule, 0xFFFFFFFF, 0xFFFFFFFF) || !rule) return 0;
        static_cast<ZRK_SearchRuleAge*>(rule)->SetAge(op, value, 0, units);
    }
    return 1;
}

} // namespace

void ZRK_ClsResultsPane::TopFilesMenuTriggered(QAction* action)
{
    if (!action) return;
    ZRK_SearchRuleFactory factory(m_userConfig, 1);
    ZRK_SearchRuleList rules(m_userConfig);
    const int data = action->data().toInt();
    const uint32_t created[] = {ZRK_RULE_CREATION_AGE, ZRK_RULE_MODIFICATION_AGE};
    switch (data) {
    case 0: ViewTopFiles(20, nullptr); return;
    case 2: ViewTopFiles(500, nullptr); return;
    case 3:
    case 4:
    case 5: {
        // Created or modified within the period: either rule admits a file.
        rules.SetMatchRequired(0);
        const uint32_t op = data == 3 ? ZRK_RULE_OP_EQ : ZRK_RULE_OP_LE;
        const uint64_t days = data == 3 ? 0 : (data == 4 ? 7 : 30);
        if (!AddAgeRules(&rules, &factory, {created[0], created[1]}, op, days, ZRK_RULE_UNIT_DAYS)) return;
        ViewTopFiles(100, &rules);
        return;
    }
    case 6:
    case 7:
    case 8: {
        const uint64_t years = data == 6 ? 1 : (data == 7 ? 3 : 5);
        if (!AddAgeRules(&rules, &factory, {ZRK_RULE_ACCESS_AGE}, ZRK_RULE_OP_GT, years, ZRK_RULE_UNIT_YEARS)) return;
        ViewTopFiles(100, &rules);
        return;
    }
    default: ViewTopFiles(100, nullptr); return;
    }
}

int ZRK_ClsResultsPane::ViewTopFiles(uint32_t count, ZRK_SearchRuleList* rules)
{
    ZRK_ClsFileList files(m_config, count);
    tagZRK_CLS_SELECT select;
    if (SelectedCurrent() >= 0) {
        if (!InitSelection(&select)) return 0;
        m_clsView->clearSelection();
        // Selected files stand for their whole class.
        if (select.selectMode == ZRK_SELECT_FILES) {
            select.groups.Clear();
            select.files.Clear();
        }
    } else if (m_level.Class()) {
        select.classes.AddItemToTail(m_level.Class());
    } else if (m_level.Group()) {
        select.groups.AddItemToTail(m_level.Group());
    } else {
        for (auto* item = m_resultsModule->GetGroupList()->GetHead(); item; item = item->GetNext())
            select.groups.AddItemToTail(item->GetValue());
    }
    if (rules && !rules->Init(m_config, m_userConfig, m_options)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot init file matching rules");
        return 0;
    }
    if (!files.DoProcess(m_report, &select.groups, &select.classes, m_level.IsFilterActive(), rules)) return 0;
    if (files.Count() == 0) {
        WPQ_Prompter::Information(Dialogs(), "No top files to display.");
        return 0;
    }
    ZRK_ClsFilesDlg dialog(Dialogs(), m_config, m_userConfig, m_options, m_pixmapFactory.get(), &files);
    if (!dialog.FillDialog()) return 0;
    dialog.exec();
    return 1;
}

void ZRK_ClsResultsPane::AnalyzeFiles()
{
    ZRK_SizeCommand command(m_userConfig);
    tagZRK_CLS_SELECT select;
    if (!SelectionForAction("Select one or more groups, classes or files to analyze.", &select)) return;
    command.SetReportTitle("Disk Space Analysis Report");
    auto manager = std::make_unique<ZRK_SizeManager>(m_config, m_userConfig, m_options);
    switch (select.selectMode) {
    case ZRK_SELECT_FILES:
        for (auto* item = select.files.GetHead(); item; item = item->GetNext()) {
            const tagWPQ_FILE_EX* e = item->GetValue() ? item->GetValue()->GetValue() : nullptr;
            if (!e) continue;
            const char* dir = m_report->GetPathHash()->GetPath(e->dirId);
            if (!command.AddInput(WPQ_INPUT_FILE, ZRK_JoinPath(dir ? dir : "", e->fileName).c_str())) return;
        }
        break;
    // The files of classes and groups may be millions: their paths are
    // made on the analysis' thread, while the window answers. The report
    // stays as it is while the modal process dialog runs.
    case ZRK_SELECT_CLASSES:
        manager->SetInputSource([this, classes = select.classes](ZRK_List<uint32_t>* inputs) mutable {
            return AddClassFilePaths(&classes, inputs);
        });
        break;
    case ZRK_SELECT_GROUPS:
        manager->SetInputSource([this, groups = select.groups](ZRK_List<uint32_t>* inputs) mutable {
            return AddGroupFilePaths(&groups, inputs);
        });
        break;
    default:
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Invalid select mode - %ld",
                                                  long(select.selectMode));
        return;
    }
    m_clsView->clearSelection();
    if (!manager->Init(&command) || !manager->StartProcess()) return;
    {
        ZRK_ProcessDlg dialog(Dialogs(), Qt::WindowTitleHint | Qt::WindowSystemMenuHint, MainWindow(), m_config,
                              m_userConfig, manager.get(), "Analyze", 282);
        dialog.keepOpen = m_program.analysisKeepsProgress;
        if (dialog.StartProcess()) dialog.exec();
        ZRK_SizeResultsDlg results(MainWindow(), m_config, m_userConfig, m_options, manager.get(), "Analyze");
        if (results.UpdateDialog()) results.exec();
    }
    // The analysis of a big selection (its tree and inputs a hundred
    // megabytes) is freed off the window's thread, and the memory it leaves
    // in the heaps of its threads given back.
    QThreadPool::globalInstance()->start([analysis = manager.release()] {
        delete analysis;
        ZRK_ReleaseFreedMemory();
    });
}
