#pragma once
// What the three summary exporters (HTML, PDF, XLSX) share: the borrowed
// configurations, parameters and stop event, the section flags and days, the
// index part's data (statistics and the summary object), the data of one
// report's part (caption, totals, category rows) and the analysis sections,
// each computed by a classification of its own over the whole report.
//
// Life of an exporter: construct, Init, AddReportIndex, AddReport per report,
// then Close or SaveReport; used once, by one thread (the report loader's
// worker). The stop event is the only signal from another thread: a section
// whose classification is running when it is set ends within 100 ms and is
// left out.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_NameHashTable.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"
#include "reports/ZRK_ClsStats.h"
#include "writers/WPQ_SummarySections.h"

#include <cstdint>
#include <functional>
#include <vector>

class WPQ_Config;
class ZRK_ClsConfigUser;
class ZRK_ClsReport;
class ZRK_ClsResultsGroup;
class ZRK_Event;
struct tagZRK_CLS_CATEGORY;

// Value kinds of a category list.
enum : uint32_t {
    ZRK_SUMMARY_KIND_FILES = 1, // a category's file count
    ZRK_SUMMARY_KIND_SPACE = 3, // a category's bytes
};

// Copies category pointers out of the 256 buckets of a category table, bucket
// by bucket, each bucket from its head, until n are copied or the buckets end.
// 1.
int ZRK_CollectCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, tagZRK_CLS_CATEGORY** array, uint32_t n);

class ZRK_ClsReportSummary : public ZRK_Object
{
  public:
    // One analysis section: its flag, title ("%lu" for the days), the
    // classifier mode, the value kind, the sort mode (0xFFFFFFFF: collection
    // order) and whether categories of value 0 stay.
    struct Section {
        uint32_t flag;
        const char* title;
        uint32_t mode;
        uint32_t kind;
        uint32_t sort;
        int keepZero;
    };
    // One row of a category table.
    struct Row {
        const char* name;
        uint32_t files;
        uint64_t space;
        double percent; // of the report's space
    };
    // What one report's part shows.
    struct ReportPart {
        char caption[2 * ZRK_NAME_SIZE + 4]; // "<command> - <title>"
        ZRK_ConfigObj* results;              // the report's name/value fields
        char categoryCaption[ZRK_NAME_SIZE]; // the plug-in's or the single group's name
        uint32_t files;                      // of the report, or of its single group
        uint64_t space;
        int hasCategories;        // the report has groups, or a single group with classes
        int classes;              // the rows are the single group's classes
        std::vector<Row> rows;    // the groups or classes with files, at most 25
        ZRK_List<uint64_t> chart; // every group or class with files, by bytes
    };

    // All four are borrowed; any may be null (no stop event: a running
    // section cannot be stopped). className names the messages
    // ("ZRK_ClsReportSummaryHtml").
    ZRK_ClsReportSummary(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params, ZRK_Event* stop,
                         const char* className);
    ZRK_ClsReportSummary(const ZRK_ClsReportSummary&) = delete;
    ZRK_ClsReportSummary& operator=(const ZRK_ClsReportSummary&) = delete;

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetDays() const { return m_days; }

    // The analysis sections in the order they are written.
    static const std::vector<Section>& GetSections();
    // A category list as the points of a line chart (kind 1 counts, kind 3
    // megabytes, another kind 0); min starts at 10,000,000, max at 0. 0 for
    // an empty list.
    static int BuildHistoryList(uint32_t kind, ZRK_List<uint64_t>* categories, ZRK_List<double>* history,
                                double* minimum, double* maximum, double* average, double* total);
    // "%.0f Files" (kind 1), "%.2f MB" (kind 3), "%.2f"; 1 when it fit.
    static int FormatHistoryValue(uint32_t kind, double value, char* buf, uint32_t size);
    // value / total * 100, 0 when either is 0.
    static double Percent(uint64_t value, uint64_t total);

  protected:
    void SetOptions(uint32_t flags, uint32_t days)
    {
        m_flags = flags;
        m_days = days;
    }
    WPQ_Config* GetConfig() const { return m_config; }
    const char* GetProductName() const;
    // The index part's data: statistics over the records (hosts by space,
    // largest first) and the summary object. 0 when the statistics fail.
    int BuildIndex(ZRK_List<ZRK_ClsReportInfo*>* list, ZRK_ClsStats* stats, ZRK_ConfigObj* summary);
    // One report's part: sorts its groups (and the classes of a single
    // group) by the report's sorting mode and fills part.
    void BuildReportPart(ZRK_ClsReport* report, ReportPart* part);
    // How a format writes one report's part. begin (may be empty) comes
    // first; chart (may be empty: the format draws none apart from its table)
    // only with flag 0x4 and categories with files; shown is the mask of the
    // section flags the format draws.
    struct PartWriter {
        std::function<int(ZRK_ClsReport*, ReportPart&)> begin;
        std::function<int(ReportPart&)> summary;
        std::function<int(ReportPart&)> table;
        std::function<int(ReportPart&)> chart;
        std::function<void(const Section&, const char* title, ZRK_List<uint64_t>*)> section;
        uint32_t shown;
    };
    // One report's part in the order of every format: begin, the results,
    // the category table (when the report has categories), the category
    // chart, the sections. 0 when a step before the sections fails; a
    // section that fails is left out.
    int WriteReportPart(ZRK_ClsReport* report, const PartWriter& writer);
    // Runs the sections whose flag is set and which the format shows (the
    // mask of flags it draws; the user sections only for a report that keeps
    // users) and hands each non-empty category list to write, whose result
    // is not tested: a section that fails is left out. The sections over the
    // last days come oldest day first.
    void ForEachSection(ZRK_ClsReport* report, uint32_t shown,
                        const std::function<void(const Section&, const char* title, ZRK_List<uint64_t>*)>& write);
    // The categories of one classification of the whole report, in list: the
    // value of each (bytes for kind 3, else files), sorted by sort unless it
    // is 0xFFFFFFFF, zero values dropped unless keepZero. 1 also when empty;
    // 0 when the classification cannot start, fails or is stopped.
    int ClassifyClsModule(ZRK_ClsReport* report, uint32_t mode, uint32_t days, uint32_t kind, uint32_t sort,
                          int keepZero, ZRK_List<uint64_t>* list);

  private:
    WPQ_Config* m_config;
    ZRK_ClsConfigUser* m_user;
    ZRK_ConfigObj* m_params;
    ZRK_Event* m_stop;
    const char* m_className;
    uint32_t m_flags = 0xFFFFFFFF;
    uint32_t m_days = 30;
};
