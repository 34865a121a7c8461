#pragma once
// The N largest files over one or more classification reports, written out
// as a top-files report in HTML, text, CSV, PDF or XLSX, largest first.
//
// The list keeps at most N records, in ascending order of size from head to
// tail. A full list rejects a file that is not larger than its smallest one
// with two comparisons, before any path is built or rule evaluated, so a run
// over millions of entries costs a pass over them and memory stays bounded
// by N. Insertion walks from the smallest entry; a file at least as large as
// the largest goes straight to the tail. Among equal sizes a new file goes
// nearer the head, except when it equals the largest size, where it goes
// after the listed ones.
//
// Ownership: the list owns its records (tagZRK_CLS_FILE, one heap block each)
// and frees them on eviction, ClearAll and destruction; it borrows the
// configuration. Not copyable (the records would be freed twice). No lock:
// one thread at a time fills and saves it.
#include "ZRK_FileDate.h"
#include "ZRK_List.h"

#include <cstdint>
#include <functional>
#include <string>

class WPQ_Config;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_SearchRuleList;
struct tagWPQ_FILE_EX;

// One listed file. The path and the owner's name follow the fixed part in the
// same block, so one free releases the record.
struct tagZRK_CLS_FILE {
    char* userName; // owner's name as the report knows it; null when the file has none
    char* fileName; // full path
    uint64_t size;  // bytes
    tagZRK_FILE_DATE fileDate;
};

// Report format codes of the system that the top-files list and the
// summaries are written in.
enum : uint32_t {
    ZRK_REPORT_HTML = 0,
    ZRK_REPORT_TEXT = 1,
    ZRK_REPORT_CSV = 2,
    ZRK_REPORT_PDF = 6,
    ZRK_REPORT_XLSX = 15,
};

class ZRK_ClsFileList : public ZRK_List<tagZRK_CLS_FILE*>
{
  public:
    // maxCount is N (at least 1: 0 is taken as 1). config gives the product
    // texts of the report headers.
    ZRK_ClsFileList(WPQ_Config* config, uint32_t maxCount);
    ~ZRK_ClsFileList() override;
    ZRK_ClsFileList(const ZRK_ClsFileList&) = delete;
    ZRK_ClsFileList& operator=(const ZRK_ClsFileList&) = delete;

    // Adds every file entry of the groups (with all their sub-groups, depth
    // first, sub-groups before classes) and then of the classes of a loaded
    // report. filteredOnly skips entries whose filter flag is clear; rules,
    // when given, must be initialised (ZRK_SearchRuleList::Init) and admit
    // only the files they match. Either list and the rules may be null.
    // 1, or 0 at the first file that cannot be added (what was added stays).
    int DoProcess(ZRK_ClsReport* report, ZRK_List<ZRK_ClsResultsGroup*>* groups,
                  ZRK_List<ZRK_ClsResultsClass*>* classes, int filteredOnly, ZRK_SearchRuleList* rules);
    // Writes the list in a format of the enum above; 0 with a level 5
    // message for another code or a failure. Saving leaves the list as it is.
    int SaveReport(uint32_t format, const char* file);
    // Frees every record; 1.
    int ClearAll();

    uint32_t GetProcessedReports() const { return m_processedReports; }
    void SetProcessedReports(uint32_t count) { m_processedReports = count; }
    uint32_t GetReportsWithUsers() const { return m_reportsWithUsers; }
    void SetReportsWithUsers(uint32_t count) { m_reportsWithUsers = count; }
    uint32_t GetMaxFileCount() const { return m_maxFileCount; }
    void SetMaxFileCount(uint32_t count) { m_maxFileCount = count ? count : 1; }
    uint64_t GetMaxFileSize() const { return m_maxFileSize; }
    void SetMaxFileSize(uint64_t size) { m_maxFileSize = size; }
    uint64_t GetTotalSize() const { return m_totalSize; }
    void SetTotalSize(uint64_t size) { m_totalSize = size; }
    // The share of a file in the listed bytes, 0 to 100.
    double GetPercent(uint64_t size) const;

  protected:
    int ProcessGroup(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, ZRK_SearchRuleList* rules);
    int ProcessClass(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, ZRK_SearchRuleList* rules);
    int AddFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry,
                ZRK_SearchRuleList* rules);
    int FilterFile(ZRK_ClsReport* report, ZRK_ClsResultsClass* cls, const tagWPQ_FILE_EX* entry, const char* dir,
                   ZRK_SearchRuleList* rules);
    // A record of one block (reuse: a record whose block is resized for it);
    // its size counts in the total. Null with a level 5 message when memory
    // runs out (reuse is then left as it was).
    tagZRK_CLS_FILE* CreateFileObject(const char* userName, const char* path, uint64_t size,
                                      const tagZRK_FILE_DATE& date, tagZRK_CLS_FILE* reuse = nullptr);
    int AddFileToHead(tagZRK_CLS_FILE* file);
    int AddFileAfter(tagZRK_CLS_FILE* file, ZRK_ListItem<tagZRK_CLS_FILE*>* anchor);

    int SaveReportHtml(const char* file);
    int SaveReportText(const char* file);
    int SaveReportCsv(const char* file);
    int SaveReportPdf(const char* file);
    int SaveReportXls(const char* file);

  private:
    // Steps one and two of every file: the largest size seen grows, and a
    // full list admits only a file strictly larger than its smallest one.
    // Inline: most files of a large run end here.
    bool Admits(uint64_t size)
    {
        if (size > m_maxFileSize) m_maxFileSize = size;
        return Count() < m_maxFileCount || GetHead()->GetValue()->size < size;
    }
    // Where a file of that size goes: after *anchor, or at the head when
    // *anchor is null. 0 with a level 5 message when the order is broken.
    int FindPlace(uint64_t size, ZRK_ListItem<tagZRK_CLS_FILE*>** anchor) const;
    // A full list: the smallest file leaves, this one takes its item and block.
    int ReplaceSmallest(const char* userName, const char* path, uint64_t size, const tagZRK_FILE_DATE& date);
    void InsertHead(ZRK_ListItem<tagZRK_CLS_FILE*>* item);
    // Drops the smallest file once the list holds more than N.
    void EvictOverflow();
    // The record leaves the list: its bytes out of the total, its block freed.
    void FreeRecord(tagZRK_CLS_FILE* file);
    // A text or CSV report: one line a file, largest first; writer names the
    // messages. 0 for an empty list or a file that cannot be written.
    int SaveLines(const char* file, const char* writer, const std::function<std::string(const tagZRK_CLS_FILE*)>& line);
    // "<family> Top Files Report".
    void BuildTitle(char* title, uint32_t size) const;
    const char* ProductName() const;

    WPQ_Config* m_config;
    int m_filteredOnly = 0;
    uint32_t m_processedReports = 0;
    uint32_t m_reportsWithUsers = 0;
    uint32_t m_maxFileCount;
    uint64_t m_maxFileSize = 0;
    uint64_t m_totalSize = 0;
};
