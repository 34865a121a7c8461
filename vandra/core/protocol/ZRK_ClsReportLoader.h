#pragma once
// The client's mover of server reports: one operation at a time on its own
// thread while a progress dialog polls it. The operations (modes):
//   0 download one report into the caller's report,
//   1 export report files to a local folder ("vandra_report_NNNNNN.qzr"),
//   2 import local report files the server does not hold yet,
//   3 delete reports on the server,
//   4 a summary report of several reports (HTML, PDF or XLSX),
//   5 a top-files list over several reports,
//   6 classify several reports for a chart,
//   7 search the files of several reports.
// Every report an operation reads is downloaded to a temporary file of the
// private temporary folder, loaded, and the file deleted again. Only the
// report store of the server is used (reports mode 0).
//
// Worker pattern as ZRK_ClsReportWorker; the first error ends an operation
// with failure (work already done stays), a stop between two reports ends it
// with success. GetStatusCode keeps the error code of the last transfer or
// import of modes 0 and 2.
//
// Borrowed: the configurations, the connection (the caller sends nothing on
// it while an operation runs) and every list, report and result object given
// to a start, which must stay unchanged until the operation has ended.
#include "ZRK_List.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportWorker.h"

#include <cstdint>

class WPQ_Config;
class ZRK_ClsClassifier;
class ZRK_ClsConfigUser;
class ZRK_ClsFileList;
class ZRK_ClsReport;
class ZRK_ConfigObj;
class ZRK_SearchCommand;
class ZRK_SearchReport;
class ZRK_VandraInterface;

enum : uint32_t {
    ZRK_LOADER_DOWNLOAD = 0,
    ZRK_LOADER_EXPORT = 1,
    ZRK_LOADER_IMPORT = 2,
    ZRK_LOADER_DELETE = 3,
    ZRK_LOADER_SUMMARY = 4,
    ZRK_LOADER_TOP_FILES = 5,
    ZRK_LOADER_CLASSIFY = 6,
    ZRK_LOADER_SEARCH = 7,
};

class ZRK_ClsReportLoader : public ZRK_ClsReportWorker
{
  public:
    ZRK_ClsReportLoader(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params,
                        ZRK_VandraInterface* connection);
    ~ZRK_ClsReportLoader() override;

    // Each start stores its arguments only when the loader is idle and
    // returns 1 when the operation started; it checks its arguments first
    // (level 5 and 0 when they are not usable).
    int DownloadReport(uint32_t reportId, ZRK_ClsReport* report);
    // folder must exist.
    int ExportReports(ZRK_List<ZRK_ClsReportInfo*>* reports, const char* folder);
    // The item names are the local report files.
    int ImportReports(ZRK_List<uint32_t>* files);
    int DeleteReports(ZRK_List<ZRK_ClsReportInfo*>* reports);
    // format: 0 HTML, 6 PDF, 15 XLSX (checked by the operation).
    int SaveSummaryReport(ZRK_List<ZRK_ClsReportInfo*>* reports, uint32_t format, const char* file,
                          uint32_t sectionFlags, uint32_t days);
    int BuildTopFileList(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_ClsFileList* fileList);
    int ClassifyReports(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_ClsClassifier* classifier, uint32_t classifierMode);
    int SearchFiles(ZRK_List<ZRK_ClsReportInfo*>* reports, ZRK_SearchCommand* command, ZRK_SearchReport* results);

    uint32_t GetMode() const { return m_mode; }

  protected:
    int DoProcess() override;
    int DoDownloadReport();
    int DoExportReports();
    int DoImportReports();
    int DoDeleteReports();
    int DoSaveSummaryReport();
    int DoBuildTopFileList();
    int DoClassifyReports();
    int DoSearchFiles();

  private:
    // 1 when the list is present and not empty; otherwise a level 5 message.
    static int CheckList(const void* list, uint32_t count, const char* message);
    int Start(uint32_t mode);
    // The private temporary folder; a level 5 message naming op on failure.
    int GetTempFolder(const char* op, const char* message, char* folder, uint32_t size);
    // Downloads the report's server file to "<folder>/<pid>_<id>.<ext>" and
    // loads it into report; the temporary file is gone afterwards. withCode:
    // the transfer drives the progress and the status code (mode 0).
    int FetchReport(const char* op, const char* folder, const char* ext, uint32_t reportId, ZRK_ClsReport* report,
                    bool withCode, int logLoad);
    // The common loop of modes 4 to 7: for each record, the status text,
    // the fetch into one working report and use(record, report); the progress
    // and the stop test after each. 1 when every report was used or a stop
    // came between two; 0 at the first failure.
    template <class Use> int ForEachFetched(const char* op, const char* noTempDir, Use&& use);
    // Mode 4 after the exporter's Init: the index, every report, then finish()
    // (Close or SaveReport).
    template <class Exporter, class Finish> int FeedSummary(Exporter* exporter, int initialised, Finish&& finish);
    // After a report: the progress, then 1 when a stop was asked (100 ms wait).
    int NextReport(uint32_t count, uint32_t total);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_VandraInterface* m_connection;
    uint32_t m_mode = 0xFFFFFFFF;
    uint32_t m_reportId = 0xFFFFFFFF;
    char m_exportFolder[ZRK_PATH_SIZE] = "";
    char m_summaryFile[ZRK_PATH_SIZE] = "";
    uint32_t m_summaryFormat = 0;
    uint32_t m_sectionFlags = 0;
    uint32_t m_days = 30;
    ZRK_List<ZRK_ClsReportInfo*>* m_reports = nullptr;
    ZRK_List<uint32_t>* m_files = nullptr;
    ZRK_ClsReport* m_target = nullptr;
    ZRK_ClsFileList* m_fileList = nullptr;
    ZRK_ClsClassifier* m_classifier = nullptr;
    uint32_t m_classifierMode = 0;
    ZRK_SearchCommand* m_searchCommand = nullptr;
    ZRK_SearchReport* m_searchReport = nullptr;
};
