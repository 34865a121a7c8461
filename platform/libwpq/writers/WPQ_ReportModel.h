#pragma once
// What every report writer shows, computed once from a report and the export
// options: the header texts and totals, the groups and classes down to the
// export levels with their files, space and share of the total, the files of
// each class up to "files per class", and the owners.
//
// Other kinds of report (a disk-space analysis, a category table) derive
// from this model: they fill the same rows (their groups and classes are
// directories and the files of a directory, or categories), name their words
// (WPQ_ReportTexts) and list the files of their rows themselves, so every
// writer serves every kind.
//
// filterOnly counts only what the report's filter selected (the filter
// counters of the tree and the entries whose filtered flag is set). An export
// group of the report narrows the tree to that group. The model borrows the
// report, which must not change while a writer uses it.
#include "report/WPQ_FileRecords.h"

#include "ZRK_StdMutex.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_FilePoolEx;

struct WPQ_ReportRow {
    uint32_t depth;   // 1 for the top level
    int isGroup;      // 1 group, 0 class
    const char* name; // the raw name (bytes); "" for a class without a name
    std::string path; // "/Group/Sub/Class" of the raw names
    uint32_t files;
    uint64_t space;
    double percent;             // share of the model's total space, 0 to 100
    ZRK_ClsResultsClass* cls;   // the class of a class row, else null
    const void* node = nullptr; // what another kind of model lists a row's files from
};

// The words of one kind of report, as the writers print them.
struct WPQ_ReportTexts {
    const char* title;        // when the report has none: "File Classification Report"
    const char* summaryTitle; // "File Classification Summary"
    const char* rowsHeading;  // "Classification"
    const char* groupWord;    // "Group" (also an XML element name)
    const char* classWord;    // "Class" (also an XML element name)
    const char* xmlRoot;      // "ClassificationReport"
    const char* pieTitle;     // "Space by Top Level"
};

struct WPQ_ReportUser {
    const char* name;
    uint32_t files;
    uint64_t space;
    double percent;
};

class WPQ_ReportModel
{
  public:
    // levels 0 shows every level; filesPerClass 0 lists no files.
    WPQ_ReportModel(ZRK_ClsReport* report, uint32_t levels, uint32_t filesPerClass, int filterOnly);
    virtual ~WPQ_ReportModel();

    // The classification report; null for another kind.
    ZRK_ClsReport* GetReport() const { return m_report; }
    const WPQ_ReportTexts& GetTexts() const { return *m_texts; }
    const std::string& GetHostName() const { return m_hostName; }
    // "<date> <time>" of the run.
    const std::string& GetDateTime() const { return m_dateTime; }
    const std::vector<std::string>& GetInputs() const { return m_inputs; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    int IsFilterOnly() const { return m_filterOnly; }
    uint32_t GetTotalFiles() const { return m_totalFiles; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    const std::vector<WPQ_ReportRow>& GetRows() const { return m_rows; }
    const std::vector<WPQ_ReportUser>& GetUsers() const { return m_users; }
    // Label and value pairs of the report's header (title, command, inputs,
    // host, user, date, plugin, totals), values raw.
    const std::vector<std::pair<std::string, std::string>>& GetInfo() const { return m_info; }
    // The number of file rows the writers will emit.
    uint64_t GetListedFiles() const { return m_listedFiles; }

    // Whether the writers list files under the row.
    virtual int HasFiles(const WPQ_ReportRow& row) const { return row.cls && row.files; }
    // Calls fn for each listed file of a class row with its directory and
    // owner (raw texts, "" when unknown); stops and returns 0 when fn does.
    using FileFn = std::function<int(const tagWPQ_FILE_EX*, const char* dir, const char* owner)>;
    virtual int ForEachFile(const WPQ_ReportRow& row, const FileFn& fn) const;

    // The words of a classification report.
    static const WPQ_ReportTexts kClassificationTexts;

    // "1,234,567 B (1.18 MB)"-free short forms shared by the writers.
    static std::string FormatSize(uint64_t bytes);   // "1.18 MB"
    static std::string FormatTime(uint64_t absTime); // "2026-12-14 13:45:59" local, "" for none (0, the epoch)
    // FormatTime into text (kTimeSize bytes at least) without an allocation,
    // for the rows of files: its length (0 for none).
    enum : size_t { kTimeSize = 64 };
    static size_t FormatTime(uint64_t absTime, char* text);
    static std::string FormatPercent(double percent); // "12.34"
    // The run's one measurement as the console shows it too:
    // "00:00:01.185, 130316 Files/Sec".
    static std::string FormatRun(uint64_t milliseconds, double filesPerSecond);

  protected:
    // For another kind of report, which fills the members below itself.
    WPQ_ReportModel(const WPQ_ReportTexts* texts, uint32_t levels, uint32_t filesPerClass);
    // A row's share of the model's total space (0 to 100).
    double ShareOf(uint64_t space) const;
    // The three total rows of the header texts (directories, files, space).
    void AddTotalsInfo(uint32_t dirs);

    const WPQ_ReportTexts* m_texts;
    ZRK_ClsReport* m_report;
    uint32_t m_levels;
    uint32_t m_filesPerClass;
    int m_filterOnly;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint64_t m_listedFiles = 0;
    std::vector<WPQ_ReportRow> m_rows;
    std::vector<WPQ_ReportUser> m_users;
    std::vector<std::pair<std::string, std::string>> m_info;
    std::string m_hostName;
    std::string m_dateTime;
    std::vector<std::string> m_inputs;

  private:
    void BuildInfo();
    void AddRows(void* groups, void* classes, uint32_t depth, const std::string& prefix);
    void ReadIds() const;
    const char* DirOf(uint32_t dirId) const;
    const char* OwnerOf(uint32_t userId) const;

    struct FileOrder;
    // The spare FileOrder, or a new one; KeepFileOrder makes it the spare
    // again (a walk on another thread meanwhile gets one of its own).
    std::unique_ptr<FileOrder> TakeFileOrder() const;
    void KeepFileOrder(std::unique_ptr<FileOrder> order) const;
    void CollectFiles(ZRK_FilePoolEx* pool, FileOrder* order) const;
    // Puts the listed files of order first, in their order: their number.
    size_t PutInOrder(FileOrder* order) const;

    mutable ZRK_StdMutex m_orderLock;
    mutable std::unique_ptr<FileOrder> m_spareOrder ZRK_GUARDED_BY(m_orderLock);

    // The report's folders and owners by id, made on the first listed file
    // (a table walk each, where the report's own look-ups walk a list per
    // file); left empty when the ids are too sparse for an array.
    mutable std::once_flag m_idsRead;
    mutable std::vector<const char*> m_dirPaths;
    mutable std::vector<const char*> m_ownerNames;
};
