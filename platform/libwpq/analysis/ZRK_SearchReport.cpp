#include "analysis/ZRK_SearchReport.h"

#include "ZRK_Error.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"
#include "base/WPQ_OwnerNames.h"
#include "commands/ZRK_SearchCommand.h"
#include "report/WPQ_FileRecords.h"

#include <cmath>
#include <new>
#include <unistd.h>

ZRK_SearchReport::ZRK_SearchReport(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params)
    : m_config(config), m_userConfig(userConfig), m_params(params)
{
    // Records use owner id 0 for "no owner": the report's owners start at 1.
    m_users.SetNextItemId(1);
}

ZRK_SearchReport::~ZRK_SearchReport()
{
    delete m_filePool;
}

ZRK_SearchFilePool* ZRK_SearchReport::UseFilePool()
{
    if (!m_filePool) m_filePool = new (std::nothrow) ZRK_SearchFilePool();
    return m_filePool;
}

int ZRK_SearchReport::AddResultFile(const char* dirPath, const tagWPQ_FILE_EX& entry, const char* owner,
                                    uint64_t position, uint32_t* err)
{
    uint32_t code = ZRK_ERR_NO_MEMORY;
    ZRK_SearchFilePool* pool = entry.fileName ? UseFilePool() : nullptr;
    if (!entry.fileName) code = ZRK_ERR_INVALID_ARG;
    bool keepOwner = m_showUsers && owner && owner[0];
    ZRK_UserInfo* user = pool && keepOwner ? m_users.FindOrAdd(owner) : nullptr;
    if (pool && (!keepOwner || user)) {
        // A path the table did not hold takes the next id: that is how a
        // directory new to the results is told apart without a second lookup.
        uint32_t nextId = m_pathHash.GetNextPathId();
        tagZRK_SEARCH_FILE record{};
        record.dirId = m_pathHash.GetPathId(dirPath ? dirPath : "");
        record.userId = user ? user->GetUserId() : 0;
        record.attributes = entry.attributes;
        record.size = entry.size;
        record.fileDate = entry.fileDate;
        record.position = position;
        if (record.dirId == 0xFFFFFFFF)
            code = ZRK_ERR_INTERNAL; // the table has run out of ids
        else if (pool->AddFile(record, entry.fileName)) {
            if (user) user->AddFile(entry.size);
            ++m_resultFiles;
            ++m_resultCount;
            m_resultSpace += entry.size;
            if (record.dirId == nextId) ++m_resultDirs;
            if (err) *err = 0;
            return 1;
        }
    }
    if (err) *err = code;
    return 0;
}

void ZRK_SearchReport::FillHeader(ZRK_SearchCommand* command)
{
    uint64_t now = ZRK_GetAbsTime();
    char text[kTextSize];
    if (!m_date[0] && ZRK_FormatLocalDate(now, text, sizeof text)) SetDate(text);
    if (!m_time[0] && ZRK_FormatLocalTime(now, text, sizeof text)) SetTime(text);
    if (!m_hostName[0] && ZRK_GetHostName(text, sizeof text)) SetHostName(text);
    if (!m_userName[0]) {
        WPQ_GetOwnerName(geteuid(), text, sizeof text);
        SetUserName(text);
    }
    if (!command) return;
    if (!m_commandName[0]) SetCommandName(command->GetName());
    if (!m_reportTitle[0])
        SetReportTitle(command->GetReportTitle()[0] ? command->GetReportTitle() : command->GetName());
}

int ZRK_SearchReport::UpdateResults(ZRK_SearchCommand* command, uint32_t dirs, uint32_t files, uint64_t bytes,
                                    uint64_t processTime, double filesPerSec)
{
    FillHeader(command);
    // The search counts what it walks; callers hand in figures of their own
    // (whole reports, or only the files found), which stand in only for
    // totals that no search counted.
    if (!m_totalDirs) m_totalDirs = dirs;
    if (!m_totalFiles) m_totalFiles = files;
    if (!m_totalSpace) m_totalSpace = bytes;
    m_processTime = processTime;
    if (!std::isfinite(filesPerSec) || filesPerSec < 0)
        filesPerSec = processTime ? double(m_totalFiles) * 1000.0 / double(processTime) : double(m_totalFiles);
    m_filesPerSec = filesPerSec;
    if (command) {
        m_searchFlags = command->GetSearchFlags();
        m_maxDisplayResult = command->GetMaxDisplayResult();
        // The command names every input of its run (callers gather them
        // there); without any, the report keeps the inputs the search added.
        if (command->GetInputs()->Count()) WPQ_Command::CopyInputs(&m_inputs, command->GetInputs());
        command->SetTotalDirs(m_totalDirs);
        command->SetTotalFiles(m_totalFiles);
        command->SetTotalSpace(m_totalSpace);
        command->SetResultDirs(m_resultDirs);
        command->SetResultFiles(m_resultFiles);
        command->SetResultCount(m_resultCount);
        command->SetResultSpace(m_resultSpace);
        command->SetLastSearchDate(m_date);
        command->SetLastSearchTime(m_time);
    }
    if (m_inputs.Count()) {
        char text[kTextSize];
        WPQ_Command::BuildInputDescription(&m_inputs, 0, text, sizeof text);
        SetInputDescription(text);
    }
    m_results.Clear();
    int ok = m_results.AddField("TotalDirs", m_totalDirs, 0);
    ok &= m_results.AddField("TotalFiles", m_totalFiles, 0);
    ok &= m_results.AddField("TotalSpace", m_totalSpace, 0);
    ok &= m_results.AddField("ResultDirs", m_resultDirs, 0);
    ok &= m_results.AddField("ResultFiles", m_resultFiles, 0);
    ok &= m_results.AddField("ResultCount", m_resultCount, 0);
    ok &= m_results.AddField("ResultSpace", m_resultSpace, 0);
    ok &= m_results.AddField("ProcessTime", m_processTime, 0);
    ok &= m_results.AddField("FilesPerSec", m_filesPerSec, 0);
    return ok ? 1 : 0;
}

void ZRK_SearchReport::SetVersion(const char* text)
{
    ZRK_SetText(m_version, text);
}
void ZRK_SearchReport::SetComment(const char* text)
{
    ZRK_SetText(m_comment, text);
}
