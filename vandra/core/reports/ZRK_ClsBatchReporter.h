#pragma once
// Writes one report file per rule list of a rule set, on its own thread: for
// each list it marks the files of the classified report that the list
// selects and exports the report, filtered to them, in one report format to
// "<folder>/<family> Report <list name>.<extension>" (the list name made
// file-safe). The results dialogs start it under a progress dialog.
//
// Worker pattern as ZRK_ClsReportWorker. The first rule list that cannot be
// initialised, filtered or exported ends the batch with failure; files
// already written stay. A stop between two lists ends it with success; a
// stop during a list's filter or export with failure.
//
// The report and the rule set stay the caller's and must not change while a
// batch runs; the worker marks the report's files and sets its title to
// "File Classification Report - <list name>" (the last list's stays).
#include "reports/ZRK_ClsReportWorker.h"

#include <cstdint>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ConfigObj;
class ZRK_SearchRuleList;
class ZRK_SearchRuleSet;

// Export modes: levels and files per class given to the report writer.
enum : uint32_t {
    ZRK_BATCH_EXPORT_SUMMARY = 0,   // 3 levels, no files
    ZRK_BATCH_EXPORT_TOP_FILES = 1, // 3 levels, 100 files per class
    ZRK_BATCH_EXPORT_ALL = 2,       // every level and file
};

class ZRK_ClsBatchReporter : public ZRK_ClsReportWorker
{
  public:
    // The three pointers are borrowed.
    ZRK_ClsBatchReporter(WPQ_Config* config, ZRK_ClsConfigUser* userConfig, ZRK_ConfigObj* params);
    ~ZRK_ClsBatchReporter() override;

    // Stores the arguments and starts the batch; 1 started, 0 refused (not
    // idle: the running batch is untouched).
    int SaveReports(ZRK_ClsReport* report, uint32_t format, uint32_t exportMode, ZRK_SearchRuleSet* ruleSet,
                    const char* folder);

  protected:
    int DoProcess() override;
    int DoSaveReports();
    int DoSaveReport(const char* path, ZRK_SearchRuleList* rules);

  private:
    int BuildPath(const char* listName, char* path, uint32_t size);

    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_ClsReport* m_report = nullptr;
    uint32_t m_format = 0;
    uint32_t m_exportMode = 0;
    char m_folder[ZRK_PATH_SIZE] = "";
    ZRK_SearchRuleSet* m_ruleSet = nullptr;
};
