/*
 * Turns finished reports into captions, tables, charts and per-category lists, and leaves the
 * output itself to callbacks. WriteReportPart drives one report: BuildReportPart gathers its
 * figures, the writer's callbacks receive them in a fixed order, and ForEachSection then runs one
 * classification per enabled section and hands over its sorted list. BuildIndex stands apart and
 * puts the totals of a whole list of reports into a summary object. BuildHistoryList and
 * FormatHistoryValue turn a category list into plotted values and their texts. Sorting is done in
 * place on the report's own groups and classes, and the stop event is looked at only while a
 * classification runs.
 */
#include "reports/ZRK_ClsReportSummary.h"

#include "ZRK_Event.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "analysis/WPQ_CategoryNamer.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"
#include "report/ZRK_ClsResultsModule.h"

#include <algorithm>
#include <cstring>
#include <new>

// Yields a callable bound to the file and line of the place of use, so the level, format and
// arguments that follow the macro are that callable's own arguments.
#define REPORT ZRK_GetReportFunction(__FILE__, __LINE__)

namespace
{
// A marker outside the sort orders 0 and 1 of the section table: ClassifyClsModule then skips
// ZRK_SortCategories, and the day sections get their order from SortByAge instead.
const uint32_t kNoSort = 0xFFFFFFFF;
// Rows of a category table.
const size_t kMaxRows = 25;
// How long one wait for a running classification lasts: short, so a small
// report's section costs no idle time, and well within the 100 ms in which
// a stop is seen.
const uint32_t kPollMs = 20;

// The modes whose categories are ages in days.
bool DaysMode(uint32_t mode)
{
    // ForEachSection asks this twice per section: to decide whether m_days goes to the classifier
    // and whether the result needs SortByAge. The year modes 17 to 19 are outside the range and
    // keep their sort by value.
    return mode >= 10 && mode <= 12;
}

// Puts a list of day-age categories oldest first ("More Than N Days Ago",
// then N, N-1, ... 0 Days Ago, then "in the Future"); texts that are no age
// keep their order at the end.
void SortByAge(uint32_t mode, ZRK_List<uint64_t>* list)
{
    struct Entry {
        int known;
        int64_t days;
        ZRK_ListItem<uint64_t>* item;
    };
    // The item pointers are gathered first because the list cannot be relinked while it is being
    // walked.
    std::vector<Entry> entries;
    for (auto* item = list->GetHead(); item; item = item->GetNext()) {
        Entry e{0, 0, item};
        e.known = WPQ_CategoryNamer::GetDaysAgo(mode, item->GetName(), &e.days);
        entries.push_back(e);
    }
    // Ages sort before other texts and larger ages before smaller ones; two texts without an age
    // compare equal, and the stable sort keeps their order. Ages 3, 0, 5 and one unknown text come
    // out as 5, 3, 0, unknown.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.known != b.known) return a.known > b.known;
        return a.known && a.days > b.days;
    });
    // The same items are taken out and appended again in sorted order, so each keeps its name and
    // value. This relies on RemoveListItem only unlinking the item, since the next loop still uses
    // it.
    for (const Entry& e : entries)
        list->RemoveListItem(e.item);
    for (const Entry& e : entries)
        list->AppendListItem(e.item);
}
} // namespace

// Copies category pointers bucket by bucket, so their order is that of the hash table and says
// nothing about size. At most n are written; with fewer categories the rest of the array is left
// as it was, which is why the caller sizes it by counting the buckets first.
int ZRK_CollectCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table, tagZRK_CLS_CATEGORY** array, uint32_t n)
{
    uint32_t copied = 0;
    for (uint32_t b = 0; b < 256 && copied < n; ++b) {
        const ZRK_List<tagZRK_CLS_CATEGORY*>* bucket = table->GetBucket(b);
        for (auto* item = bucket ? bucket->GetHead() : nullptr; item && copied < n; item = item->GetNext())
            array[copied++] = item->GetValue();
    }
    return 1;
}

// A null className becomes an empty text, since the error messages of ClassifyClsModule print it
// with %s.
ZRK_ClsReportSummary::ZRK_ClsReportSummary(WPQ_Config* config, ZRK_ClsConfigUser* user, ZRK_ConfigObj* params,
                                           ZRK_Event* stop, const char* className)
    : m_config(config), m_user(user), m_params(params), m_stop(stop), m_className(className ? className : "")
{
}

const std::vector<ZRK_ClsReportSummary::Section>& ZRK_ClsReportSummary::GetSections()
{
    // The order of the rows is the order in which sections are written. Space sections use sort 0
    // and file sections sort 1; the day sections use kNoSort and keep zero values, so that a day
    // on which nothing happened still has its place in the sequence.
    static const std::vector<Section> sections = {
        {ZRK_SUMMARY_EXT_SPACE, "Disk Space Usage Per Extension", 0, ZRK_SUMMARY_KIND_SPACE, 0, 0},
        {ZRK_SUMMARY_EXT_FILES, "Number Of Files Per Extension", 0, ZRK_SUMMARY_KIND_FILES, 1, 0},
        {ZRK_SUMMARY_CREATED_YEAR_SPACE, "Disk Space Usage Per Creation Year", 17, ZRK_SUMMARY_KIND_SPACE, 0, 0},
        {ZRK_SUMMARY_CREATED_YEAR_FILES, "Number Of Files Per Creation Year", 17, ZRK_SUMMARY_KIND_FILES, 1, 0},
        {ZRK_SUMMARY_MODIFIED_YEAR_SPACE, "Disk Space Usage Per Modification Year", 18, ZRK_SUMMARY_KIND_SPACE, 0, 0},
        {ZRK_SUMMARY_MODIFIED_YEAR_FILES, "Number Of Files Per Modification Year", 18, ZRK_SUMMARY_KIND_FILES, 1, 0},
        {ZRK_SUMMARY_ACCESSED_YEAR_SPACE, "Disk Space Usage Per Last Access Year", 19, ZRK_SUMMARY_KIND_SPACE, 0, 0},
        {ZRK_SUMMARY_ACCESSED_YEAR_FILES, "Number Of Files Per Last Access Year", 19, ZRK_SUMMARY_KIND_FILES, 1, 0},
        {ZRK_SUMMARY_USER_SPACE, "Disk Space Usage Per User", 3, ZRK_SUMMARY_KIND_SPACE, 0, 0},
        {ZRK_SUMMARY_USER_FILES, "Number Of Files Per User", 3, ZRK_SUMMARY_KIND_FILES, 1, 0},
        {ZRK_SUMMARY_CREATED_DAYS_SPACE, "Created Disk Space During Last %lu Days", 10, ZRK_SUMMARY_KIND_SPACE, kNoSort,
         1},
        {ZRK_SUMMARY_CREATED_DAYS_FILES, "Number Of Created Files During Last %lu Days", 10, ZRK_SUMMARY_KIND_FILES,
         kNoSort, 1},
        {ZRK_SUMMARY_MODIFIED_DAYS_SPACE, "Modified Disk Space During Last %lu Days", 11, ZRK_SUMMARY_KIND_SPACE,
         kNoSort, 1},
        {ZRK_SUMMARY_MODIFIED_DAYS_FILES, "Number Of Modified Files During Last %lu Days", 11, ZRK_SUMMARY_KIND_FILES,
         kNoSort, 1},
        {ZRK_SUMMARY_ACCESSED_DAYS_SPACE, "Accessed Disk Space During Last %lu Days", 12, ZRK_SUMMARY_KIND_SPACE,
         kNoSort, 1},
        {ZRK_SUMMARY_ACCESSED_DAYS_FILES, "Number Of Accessed Files During Last %lu Days", 12, ZRK_SUMMARY_KIND_FILES,
         kNoSort, 1},
    };
    return sections;
}

double ZRK_ClsReportSummary::Percent(uint64_t value, uint64_t total)
{
    // A zero total gives 0.0 instead of a division by zero. 50 of 200 gives 25.0.
    return value && total ? double(value) / double(total) * 100.0 : 0.0;
}

const char* ZRK_ClsReportSummary::GetProductName() const
{
    return m_config ? m_config->GetProductName() : "";
}

int ZRK_ClsReportSummary::BuildIndex(ZRK_List<ZRK_ClsReportInfo*>* list, ZRK_ClsStats* stats, ZRK_ConfigObj* summary)
{
    // The steps depend on each other and run left to right: reports are added, totals computed,
    // then hosts sorted. The first failure returns before the summary has received any field.
    if (!list || !stats->AddReportList(list) || !stats->UpdateStats() || !stats->SortHosts(ZRK_STATS_SPACE_DOWN))
        return 0;
    char text[ZRK_NAME_SIZE];
    ZRK_GetDateStringEx(text, sizeof text, "-");
    summary->AddField("Report Date", text, 0);
    ZRK_GetTimeString(text, sizeof text);
    summary->AddField("Report Time", text, 0);
    // A host or user name that cannot be found out just leaves its field away; the rest of the
    // summary is still filled.
    if (ZRK_GetHostName(text, sizeof text)) summary->AddField("Host Name", text, 0);
    if (ZRK_GetUserName(text, sizeof text)) summary->AddField("User Name", text, 0);
    summary->AddField("Reports", list->Count(), 0);
    summary->AddField("Servers", stats->GetHostCount(), 0);
    ZRK_FormatSize(stats->GetTotalSpace(), text, sizeof text);
    summary->AddField("Disk Space", text, 0);
    ZRK_FormatCount(stats->GetTotalFiles(), text, sizeof text);
    summary->AddField("File Count", text, 0);
    return 1;
}

void ZRK_ClsReportSummary::BuildReportPart(ZRK_ClsReport* report, ReportPart* part)
{
    ZRK_Format(part->caption, sizeof part->caption, "%s - %s", report->GetCommandName(),
               static_cast<const ZRK_ClsReport*>(report)->GetReportTitle());
    part->results = report->GetResults();
    const uint32_t sorting = report->GetSortingMode();
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    // Sorted before the list is fetched, because rows and chart take the groups in list order and
    // the row limit keeps the first ones.
    module->SortGroupList(sorting, 0);
    part->files = report->GetTotalFiles();
    part->space = report->GetTotalSpace();
    ZRK_SetText(part->categoryCaption, report->GetPluginName());
    ZRK_List<ZRK_ClsResultsGroup*>* groups = module->GetGroupList();
    ZRK_ClsResultsGroup* single = nullptr;
    // A lone top group would make a table of one row, so the view goes one level down: caption,
    // file count and space become those of the group, and its subgroups become the categories.
    // Percentages are then shares of that group.
    if (groups->Count() == 1) {
        single = groups->GetHead()->GetValue();
        single->SortGroupList(sorting, 0);
        part->files = single->GetFileCount();
        part->space = single->GetTotalSize();
        ZRK_SetText(part->categoryCaption, single->GetGroupName());
        groups = single->GetGroupList();
    }
    part->rows.clear();
    part->chart.Clear();
    part->hasCategories = 0;
    part->classes = 0;
    // Categories without files are left out of both table and chart. The row limit applies to the
    // table only: 30 categories with files give 25 rows but 30 chart items. Percent reads
    // part->space at each call, so the totals must be final before the first one.
    auto add = [part](const char* name, uint32_t files, uint64_t space) {
        if (!files) return;
        if (part->rows.size() < kMaxRows) part->rows.push_back({name, files, space, Percent(space, part->space)});
        part->chart.AddItemToTail(space, name ? name : "");
    };
    if (groups->Count()) {
        part->hasCategories = 1;
        for (auto* item = groups->GetHead(); item; item = item->GetNext())
            add(item->GetValue()->GetGroupName(), item->GetValue()->GetFileCount(), item->GetValue()->GetTotalSize());
    } else if (single && single->GetClassCount()) {
        // Reached only when the lone group has no subgroups; its classes then serve as categories,
        // and part->classes tells the writer so.
        part->hasCategories = 1;
        part->classes = 1;
        single->SortClassList(sorting, 0);
        for (auto* item = single->GetClassList()->GetHead(); item; item = item->GetNext())
            add(item->GetValue()->GetClassName(), item->GetValue()->GetFileCount(), item->GetValue()->GetTotalSize());
    }
}

// Calls the writer in the order begin, summary, table, chart, sections, and returns 0 at the first
// callback that fails. begin and chart may be unset; summary must be set, and table too when the
// report has categories. Sections that are skipped or cannot be classified do not change the
// result.
int ZRK_ClsReportSummary::WriteReportPart(ZRK_ClsReport* report, const PartWriter& writer)
{
    if (!report) return 0;
    ReportPart part;
    BuildReportPart(report, &part);
    if (writer.begin && !writer.begin(report, part)) return 0;
    if (!writer.summary(part)) return 0;
    if (part.hasCategories && !writer.table(part)) return 0;
    if (writer.chart && (m_flags & ZRK_SUMMARY_CATEGORY_CHART) && part.chart.Count() && !writer.chart(part)) return 0;
    ForEachSection(report, writer.shown, writer.section);
    return 1;
}

void ZRK_ClsReportSummary::ForEachSection(
    ZRK_ClsReport* report, uint32_t shown,
    const std::function<void(const Section&, const char* title, ZRK_List<uint64_t>*)>& write)
{
    for (const Section& s : GetSections()) {
        // A section needs its flag both in the summary's own flags and in what this writer can
        // show.
        if (!(m_flags & s.flag) || !(shown & s.flag)) continue;
        if (s.mode == 3 && !report->GetShowUsers()) continue;
        ZRK_List<uint64_t> list;
        if (!ClassifyClsModule(report, s.mode, DaysMode(s.mode) ? m_days : 0, s.kind, s.sort, s.keepZero, &list) ||
            !list.Count())
            continue;
        if (DaysMode(s.mode)) SortByAge(s.mode, &list);
        char title[ZRK_NAME_SIZE];
        // Only the day titles contain %lu, and the cast matches it; the other titles ignore the
        // argument. With m_days 30 the text reads "Created Disk Space During Last 30 Days".
        ZRK_Format(title, sizeof title, s.title, static_cast<unsigned long>(m_days));
        write(s, title, &list);
    }
}

// Runs one classification to its end and fills list with a value per category, in bytes or files
// by kind. 1 with an empty list means there were no categories; 0 means a failure or a stop, and
// the list may then be partly filled.
int ZRK_ClsReportSummary::ClassifyClsModule(ZRK_ClsReport* report, uint32_t mode, uint32_t days, uint32_t kind,
                                            uint32_t sort, int keepZero, ZRK_List<uint64_t>* list)
{
    list->Clear();
    ZRK_ClsClassifier classifier(m_config, m_user, m_params, m_user ? m_user->GetCustomRules() : nullptr);
    classifier.SetHistoryDays(days);
    if (!ZRK_IsCreated(&classifier) || !classifier.Init()) {
        REPORT(ZRK_LEVEL_ERROR, "%s::ClassifyClsModule: cannot init CLS classifier", m_className);
        return 0;
    }
    if (!classifier.ClassifyModule(report, nullptr, nullptr, mode, 0)) {
        REPORT(ZRK_LEVEL_ERROR, "%s::ClassifyClsModule: cannot start classification process", m_className);
        return 0;
    }
    for (;;) {
        // The stop is looked at before each wait: a section whose work
        // ended within the first wait was shown although the stop had come
        // before it began.
        if (m_stop && m_stop->Wait(0) == ZRK_WAIT_OK) {
            classifier.StopProcess();
            return 0;
        }
        // Ends when the process is no longer running or the wait reports its end; a wait that
        // times out leads back to the stop check. Neither exit proves success, so the status is
        // tested again below.
        if (classifier.GetProcessStatus() != ZRK_STATUS_RUNNING || classifier.Wait(kPollMs) == ZRK_WAIT_OK) break;
    }
    if (classifier.GetProcessStatus() != ZRK_STATUS_COMPLETED) return 0;

    ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* table = classifier.GetCatHash();
    uint32_t count = 0;
    for (uint32_t b = 0; b < 256; ++b)
        if (const ZRK_List<tagZRK_CLS_CATEGORY*>* bucket = table->GetBucket(b)) count += bucket->Count();
    if (!count) return 1;
    std::vector<tagZRK_CLS_CATEGORY*> array;
    try {
        array.resize(count);
    } catch (const std::bad_alloc&) {
        REPORT(ZRK_LEVEL_ERROR, "%s::ClassifyClsModule: Cannot alloc category list", m_className);
        return 0;
    }
    // The array only borrows categories from the table of the local classifier, so it must not
    // outlive this call.
    ZRK_CollectCategories(table, array.data(), count);
    if (count >= 2 && sort != kNoSort) ZRK_SortCategories(array.data(), count, sort);
    for (tagZRK_CLS_CATEGORY* category : array) {
        uint64_t value = kind == ZRK_SUMMARY_KIND_SPACE ? category->space : category->files;
        if ((value || keepZero) && !list->AddItemToTail(value, category->name ? category->name : "")) return 0;
    }
    return 1;
}

// Expects an empty history, as the average divides by its whole count. Space is converted from
// bytes to MB, so 3145728 becomes 3.0; any other kind than files or space gives 0.0. File counts
// 4, 0 and 8 give minimum 0, maximum 8, total 12 and average 4.
int ZRK_ClsReportSummary::BuildHistoryList(uint32_t kind, ZRK_List<uint64_t>* categories, ZRK_List<double>* history,
                                           double* minimum, double* maximum, double* average, double* total)
{
    double sum = 0, low = 10000000, high = 0;
    for (auto* item = categories->GetHead(); item; item = item->GetNext()) {
        double value = kind == ZRK_SUMMARY_KIND_FILES   ? double(item->GetValue())
                       : kind == ZRK_SUMMARY_KIND_SPACE ? double(item->GetValue()) / 1048576.0
                                                        : 0.0;
        if (!history->AddItemToTail(value, item->GetName() ? item->GetName() : "")) return 0;
        sum += value;
        if (value > high) high = value;
        if (value < low) low = value;
    }
    // With no items there is nothing to divide by: 0 is returned and the four results stay
    // untouched.
    if (!history->Count()) return 0;
    *minimum = low;
    *maximum = high;
    *average = sum / history->Count();
    *total = sum;
    return 1;
}

int ZRK_ClsReportSummary::FormatHistoryValue(uint32_t kind, double value, char* buf, uint32_t size)
{
    const char* format = kind == ZRK_SUMMARY_KIND_FILES   ? "%.0f Files"
                         : kind == ZRK_SUMMARY_KIND_SPACE ? "%.2f MB"
                                                          : "%.2f";
    return ZRK_Format(buf, size, format, value);
}
