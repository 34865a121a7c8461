/*
 * Exports a classification report to a file, or saves it to or loads it from a database. A Start
 * method checks its arguments, stores them in members and calls Begin; ThreadFunc then picks the
 * work by m_operation and hands the outcome to End. The members are shared with the running work,
 * so they are set only while the reporter is idle. The report and the manager are held by pointer
 * and must outlive the operation.
 */
#include "writers/ZRK_ClsReporter.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "report/ZRK_ClsReport.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_ReportExport.h"

ZRK_ClsReporter::ZRK_ClsReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : WPQ_Reporter(config, userConfig, params, "ZRK_ClsReporter")
{
}

ZRK_ClsReporter::~ZRK_ClsReporter()
{
    // The work runs methods of this class, so it has to end before the base destructor takes over.
    StopAll();
}

// Owner is tested first, so it gets its own wording whatever its number. Modes 4 to 12 and the
// three named ones use the classifier's text; any other mode is called "Category".
const char* ZRK_ClsReporter::GetCatModeDescription() const
{
    // The reporter names fewer modes than the classifier and calls owners users.
    if (m_catMode == ZRK_CLS_MODE_OWNER) return "User Name";
    bool shared = m_catMode == ZRK_CLS_MODE_EXTENSION || m_catMode == ZRK_CLS_MODE_SIZE ||
                  (m_catMode >= 4 && m_catMode <= 12) || m_catMode == ZRK_CLS_MODE_DIRECTORY;
    return shared ? ZRK_GetClsModeDescription(m_catMode) : "Category";
}

int ZRK_ClsReporter::StartExport(ZRK_ClsReport* report, uint32_t format, const char* file)
{
    if (!IsIdle("StartExport")) return 0;
    if (!report || !file || !ZRK_SetPath(m_file, file)) return 0;
    m_report = report;
    m_format = format;
    // 0 marks an export for ThreadFunc; the database operations are told apart from it by being
    // nonzero.
    m_operation = 0;
    m_manager = nullptr;
    return Begin("Export Report");
}

int ZRK_ClsReporter::StartProcess(ZRK_SqlManager* manager, ZRK_ClsReport* report, uint32_t id, uint32_t operation)
{
    if (!IsIdle("StartProcess")) return 0;
    if (!manager || !report) return 0;
    // This also turns away 0, which ThreadFunc would take for an export.
    if (operation != ZRK_REPORTER_SQL_SAVE && operation != ZRK_REPORTER_SQL_LOAD) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReporter::StartProcess: invalid operation - %lu",
                                                  static_cast<unsigned long>(operation));
        return 0;
    }
    m_manager = manager;
    m_report = report;
    // A load reads this id. A save ignores it and puts the stored report's id in its place.
    m_reportId = id;
    m_operation = operation;
    return Begin(operation == ZRK_REPORTER_SQL_SAVE ? "Save Database Report" : "Load Database Report");
}

int ZRK_ClsReporter::RunExport(uint32_t* err)
{
    // The native format is written by the report itself, so the level, file, filter and
    // compression options below don't apply to it.
    if (m_format == ZRK_REPORT_FORMAT_NATIVE) return m_report->Save(m_file, this, err);
    WPQ_ReportExport::Options options;
    options.levels = m_exportLevels;
    options.filesPerClass = m_filesPerClass;
    options.filterOnly = m_filterActive;
    options.compress = m_compress;
    return WPQ_ReportExport::Export(m_report, m_format, m_file, options, ProgressCallback(), err);
}

int ZRK_ClsReporter::RunDatabase(uint32_t* err)
{
    WPQ_SqlReportStore store(m_manager);
    auto progress = ProgressCallback();
    int ok = 0;
    if (m_operation == ZRK_REPORTER_SQL_SAVE) {
        // A local id keeps m_reportId unchanged when the save fails. For a report stored already,
        // m_reportId is set to the existing one, so the caller can still find it.
        uint32_t id = 0;
        uint32_t files = m_filesPerClass ? m_filesPerClass : 0;
        ok = store.SaveReport(m_report, m_exportLevels, files, &id, progress);
        if (ok) m_reportId = id;
        m_alreadyStored = store.IsAlreadyStored();
        if (m_alreadyStored) m_reportId = store.GetStoredId();
    } else {
        ok = store.LoadReport(m_reportId, m_report, progress);
    }
    // A requested stop takes precedence over the database's error: the code becomes canceled and
    // m_failureReason is left alone.
    if (!ok) {
        *err = IsStopRequested() ? ZRK_ERR_CANCELED : ZRK_ERR_INTERNAL;
        // A report stored already is no fault of the database.
        ZRK_GetReportFunction(__FILE__, __LINE__)(m_alreadyStored ? ZRK_LEVEL_INFO : ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReporter: %s - %s", m_operationName,
                                                  m_manager->GetLastError());
        // The database's own words say more than an internal error.
        if (*err != ZRK_ERR_CANCELED) ZRK_StrnCpy(m_failureReason, m_manager->GetLastError(), sizeof m_failureReason);
    }
    return ok;
}

uint32_t ZRK_ClsReporter::ThreadFunc()
{
    uint32_t err = ZRK_ERR_NOT_SUPPORTED;
    // Only a save sets this, so it is cleared here; a value left from an earlier save would make a
    // failed load be reported as mere information.
    m_alreadyStored = 0;
    int ok = m_operation ? RunDatabase(&err) : RunExport(&err);
    // RunDatabase has reported its own failures, so only exports are reported here.
    if (!ok && !m_operation)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsReporter: cannot write report file - %s (ERR:%lu) %s", m_file,
                                                  static_cast<unsigned long>(err), ZRK_GetErrorDescr(err));
    return End(ok, err);
}
