#pragma once
// The index record of one report: its identity, the file that holds it, its
// status and time, the counts of the run and the descriptive texts. It is the
// unit of the report index file, of the report requests, of report views and
// of the summaries.
//
// Serialised form: 25 fields in a fixed order (ZRK_ClsReportInfo.cpp holds the
// one table of keys); Deserialize reads them by name and keeps the current
// value of a field that is missing, so defaults stand.
//
// Texts: titles and names are cut to their 260 (dates 64) bytes; the file name
// is a path and is refused whole when it does not fit (SetFileName 0).
// Copies are whole (no pointers). No lock: one thread at a time.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_ConfigObj;

constexpr uint32_t ZRK_REPORT_ID_NONE = 0xFFFFFFFF;
constexpr uint32_t ZRK_REPORT_DEFAULT_LEVELS = 1000000;

class ZRK_ClsReportInfo : public ZRK_Object
{
  public:
    ZRK_ClsReportInfo() = default;
    ZRK_ClsReportInfo(const ZRK_ClsReportInfo&) = default;
    ZRK_ClsReportInfo& operator=(const ZRK_ClsReportInfo&) = default;
    ~ZRK_ClsReportInfo() override = default;

    // Adds the 25 fields to obj in the order of the index file; always 1.
    int Serialize(ZRK_ConfigObj* obj) const;
    // Reads the 25 fields by name; a missing one keeps its value; always 1
    // (0 only for a null obj).
    int Deserialize(ZRK_ConfigObj* obj);
    // Takes every field of other through the serialised form; 1.
    int SetContent(const ZRK_ClsReportInfo* other);
    // A new record with the same fields, owned by the caller; null when it
    // cannot be made.
    ZRK_ClsReportInfo* Clone() const;

    uint32_t GetReportId() const { return m_reportId; }
    void SetReportId(uint32_t id) { m_reportId = id; }
    uint32_t GetCommandId() const { return m_commandId; }
    void SetCommandId(uint32_t id) { m_commandId = id; }
    uint32_t GetReportStatus() const { return m_reportStatus; }
    void SetReportStatus(uint32_t status) { m_reportStatus = status; }
    uint64_t GetAbsTime() const { return m_absTime; }
    void SetAbsTime(uint64_t time) { m_absTime = time; }
    const char* GetFileName() const { return m_fileName; }
    int SetFileName(const char* path) { return ZRK_SetPath(m_fileName, path); }
    const char* GetDate() const { return m_date; }
    void SetDate(const char* text) { ZRK_SetText(m_date, text); }
    const char* GetTime() const { return m_time; }
    void SetTime(const char* text) { ZRK_SetText(m_time, text); }
    const char* GetHostName() const { return m_hostName; }
    void SetHostName(const char* text) { ZRK_SetText(m_hostName, text); }
    const char* GetUserNameA() const { return m_userName; }
    void SetUserName(const char* text) { ZRK_SetText(m_userName, text); }
    const char* GetReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const char* text) { ZRK_SetText(m_reportTitle, text); }
    const char* GetCommandName() const { return m_commandName; }
    void SetCommandName(const char* text) { ZRK_SetText(m_commandName, text); }
    const char* GetLabel() const { return m_label; }
    void SetLabel(const char* text) { ZRK_SetText(m_label, text); }
    const char* GetInputSignature() const { return m_inputSignature; }
    void SetInputSignature(const char* text) { ZRK_SetText(m_inputSignature, text); }
    const char* GetInputDescription() const { return m_inputDescription; }
    void SetInputDescription(const char* text) { ZRK_SetText(m_inputDescription, text); }

    uint32_t GetTotalDirs() const { return m_totalDirs; }
    void SetTotalDirs(uint32_t value) { m_totalDirs = value; }
    // The processed files when not 0, else the files found; the setter writes
    // the files found.
    uint32_t GetTotalFiles() const { return m_processedFiles ? m_processedFiles : m_totalFiles; }
    void SetTotalFiles(uint32_t value) { m_totalFiles = value; }
    // The processed bytes when not 0, else the bytes found.
    uint64_t GetTotalSpace() const { return m_processedSpace ? m_processedSpace : m_totalSpace; }
    void SetTotalSpace(uint64_t value) { m_totalSpace = value; }
    uint32_t GetProcessedDirs() const { return m_processedDirs; }
    void SetProcessedDirs(uint32_t value) { m_processedDirs = value; }
    uint32_t GetProcessedFiles() const { return m_processedFiles; }
    void SetProcessedFiles(uint32_t value) { m_processedFiles = value; }
    uint64_t GetProcessedSpace() const { return m_processedSpace; }
    void SetProcessedSpace(uint64_t value) { m_processedSpace = value; }
    uint32_t GetExcludedDirs() const { return m_excludedDirs; }
    void SetExcludedDirs(uint32_t value) { m_excludedDirs = value; }
    uint32_t GetExcludedFiles() const { return m_excludedFiles; }
    void SetExcludedFiles(uint32_t value) { m_excludedFiles = value; }
    uint64_t GetExcludedSpace() const { return m_excludedSpace; }
    void SetExcludedSpace(uint64_t value) { m_excludedSpace = value; }
    uint32_t GetReportLevels() const { return m_reportLevels; }
    void SetReportLevels(uint32_t value) { m_reportLevels = value; }
    uint32_t GetFilesPerClass() const { return m_filesPerClass; }
    void SetFilesPerClass(uint32_t value) { m_filesPerClass = value; }

  private:
    // Calls visit(key, member) for the 25 fields in the order of the file.
    template <class Self, class Visit> static void ForEachField(Self& self, Visit&& visit);

    uint32_t m_reportId = 0;
    uint32_t m_commandId = 0;
    uint32_t m_reportStatus = 0;
    uint64_t m_absTime = 0;
    char m_fileName[ZRK_NAME_SIZE] = "";
    char m_date[ZRK_DATE_SIZE] = "";
    char m_time[ZRK_DATE_SIZE] = "";
    char m_hostName[ZRK_NAME_SIZE] = "";
    char m_userName[ZRK_NAME_SIZE] = "";
    char m_reportTitle[ZRK_NAME_SIZE] = "";
    char m_commandName[ZRK_NAME_SIZE] = "";
    char m_label[ZRK_NAME_SIZE] = "";
    char m_inputSignature[ZRK_NAME_SIZE] = "";
    char m_inputDescription[ZRK_NAME_SIZE] = "";
    uint32_t m_totalDirs = 0;
    uint32_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
    uint32_t m_processedDirs = 0;
    uint32_t m_processedFiles = 0;
    uint64_t m_processedSpace = 0;
    uint32_t m_excludedDirs = 0;
    uint32_t m_excludedFiles = 0;
    uint64_t m_excludedSpace = 0;
    uint32_t m_reportLevels = ZRK_REPORT_DEFAULT_LEVELS;
    uint32_t m_filesPerClass = ZRK_REPORT_DEFAULT_LEVELS;
};
