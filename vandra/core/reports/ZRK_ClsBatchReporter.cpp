/*
 * Runs a batch as a chain on the worker's thread: SaveReports stores the job and starts the
 * thread, DoProcess checks it, DoSaveReports walks the rule lists, and DoSaveReport filters and
 * then exports for one list. The lists go strictly one after another because they share one
 * report, whose file marks and title are set anew for each. The filter and the exporter run as
 * processes of their own, which this thread polls while watching for a stop.
 */
#include "reports/ZRK_ClsBatchReporter.h"

#include "ZRK_FileSys.h"
#include "ZRK_Report.h"
#include "analysis/ZRK_ClsFilter.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "report/ZRK_ClsReport.h"
#include "rules/ZRK_SearchRuleSet.h"
#include "writers/WPQ_ReportWriter.h"
#include "writers/ZRK_ClsReporter.h"

#include <memory>

#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{

// Passed to the stop check in both wait loops, so it paces the polling: a finished filter or
// export is noticed up to about 100 ms late.
constexpr uint32_t kPollMs = 100;

} // namespace

ZRK_ClsBatchReporter::ZRK_ClsBatchReporter(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params)
    : ZRK_ClsReportWorker("ZRK_ClsBatchReporter"), m_config(config), m_userConfig(userConfig), m_params(params)
{
}

ZRK_ClsBatchReporter::~ZRK_ClsBatchReporter()
{
    // The thread runs this class's DoProcess and reads its members, so it must end before they are
    // destroyed.
    StopAll();
}

int ZRK_ClsBatchReporter::SaveReports(ZRK_ClsReport* report, uint32_t format, uint32_t exportMode,
                                      ZRK_SearchRuleSet* ruleSet, const char* folder)
{
    // While a batch runs, its thread reads the fields set below, so they are left alone and
    // StartProcess alone gives the refusal.
    if (!IsIdle()) return StartProcess();
    m_report = report;
    m_format = format;
    m_exportMode = exportMode;
    m_ruleSet = ruleSet;
    ZRK_SetPath(m_folder, folder);
    return StartProcess();
}

int ZRK_ClsBatchReporter::DoProcess()
{
    // A null report or rule set fails the batch, while an empty set succeeds without writing a
    // file.
    if (!m_report || !m_ruleSet) return 0;
    return DoSaveReports();
}

int ZRK_ClsBatchReporter::BuildPath(const char* listName, char* path, uint32_t size)
{
    char name[ZRK_NAME_SIZE];
    ZRK_StrnCpy(name, listName, sizeof name);
    ZRK_NormalizeFileName(name, sizeof name);
    char joined[ZRK_PATH_SIZE];
    uint32_t product = m_config ? m_config->GetProductType() : 0;
    // An empty folder fails here; otherwise the path would start at the root.
    return m_folder[0] &&
           ZRK_Format(joined, sizeof joined, "%s/%s Report %s.%s", m_folder, WPQ_GetFamilyName(product), name,
                      WPQ_ReportWriter::GetFileExtension(m_format)) &&
           ZRK_NormalizePath(joined, path, size, 1);
}

int ZRK_ClsBatchReporter::DoSaveReports()
{
    uint32_t total = m_ruleSet->Count(), count = 0;
    for (auto* item = m_ruleSet->GetHead(); item; item = item->GetNext()) {
        ++count;
        if (IsStopRequested(0)) return 1;
        SetStatusString("Please Wait, Exporting Report %lu of %lu ...", static_cast<unsigned long>(count),
                        static_cast<unsigned long>(total));
        const char* name = item->GetName() ? item->GetName() : "";
        ZRK_SearchRuleList* rules = item->GetValue();
        if (!rules || !rules->Init(m_config, m_userConfig, m_params)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsBatchReporter::DoSaveReports: cannot init CLS filter - %s", name);
            return 0;
        }
        char path[ZRK_PATH_SIZE];
        if (!BuildPath(name, path, sizeof path)) {
            REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsBatchReporter::DoSaveReports: invalid report file name - %s", name);
            return 0;
        }
        char title[ZRK_NAME_SIZE];
        ZRK_Format(title, sizeof title, "File Classification Report - %s", name);
        m_report->SetReportTitle(title);
        if (!DoSaveReport(path, rules)) return 0;
        if (IsStopRequested(0)) return 1;
        // Counts finished lists only: after the second of four it reports 2 of 4.
        SetProgressOf(count, total);
    }
    return 1;
}

int ZRK_ClsBatchReporter::DoSaveReport(const char* path, ZRK_SearchRuleList* rules)
{
    ZRK_ClsFilter filter(m_config, m_userConfig, m_params);
    if (!filter.SetClsFilter(m_report, nullptr, nullptr, rules)) return 0;
    while (filter.GetProcessStatus() == ZRK_STATUS_RUNNING) {
        if (IsStopRequested(kPollMs)) {
            filter.StopProcess();
            return 0;
        }
    }
    filter.StopProcess();
    // Export needs a completed filter, since a partial one would leave the report's files only
    // partly marked.
    if (filter.GetProcessStatus() != ZRK_STATUS_COMPLETED) return 0;

    auto reporter = std::make_unique<ZRK_ClsReporter>(m_config, m_userConfig, m_params);
    reporter->SetFilterActive(1);
    switch (m_exportMode) {
    case ZRK_BATCH_EXPORT_SUMMARY:
        reporter->SetExportLevels(3);
        reporter->SetFilesPerClass(0);
        break;
    case ZRK_BATCH_EXPORT_TOP_FILES:
        reporter->SetExportLevels(3);
        reporter->SetFilesPerClass(100);
        break;
    case ZRK_BATCH_EXPORT_ALL:
        reporter->SetExportLevels(1000000);
        reporter->SetFilesPerClass(1000000);
        break;
    // An unknown mode is not an error.
    default: break; // the reporter's own defaults
    }
    if (!reporter->StartExport(m_report, m_format, path)) return 0;
    while (reporter->GetProcessStatus() == ZRK_STATUS_RUNNING)
        if (IsStopRequested(kPollMs)) return 0; // the reporter stops as it is destroyed
    return reporter->GetProcessStatus() == ZRK_STATUS_COMPLETED;
}
