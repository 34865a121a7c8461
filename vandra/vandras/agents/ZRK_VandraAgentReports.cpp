// The session agent's requests on the report store: the index and its
// records, whole reports, the names of stored and uploaded report files,
// uploads and imports, deletion, and the report views (analyses) that live
// on the server until a client deletes them; and the connection's file gate,
// which lets report files move only as these requests allow. The store
// locks itself; what it hands out is used under its Holder.
#include "agents/ZRK_VandraAgent.h"

#include "ZRK_Error.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "agents/ZRK_VandraCtrl.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportIndex.h"
#include "reports/ZRK_ClsReportInfo.h"
#include "reports/ZRK_ClsReportManager.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/ZRK_SqlManager.h"

#include <algorithm>
#include <cinttypes>
#include <memory>
#include <openssl/crypto.h>

// Moves reports between clients and the store, either as objects inside a reply or as files. An
// upload runs through several calls: GetNextReportFileName gives out a name, AllowFileTransfer
// uses it up and reserves room for the announced size, FileTransferred ends the reservation, and
// ImportReport turns the finished file into a stored report. The names still open are kept per
// session in m_uploadNames. Report views work by id: AddReportView returns one, and the later view
// requests look the view up again with it.
#define REPORT ZRK_GetReportFunction("ZRK_VandraAgent", __LINE__)

namespace
{
// Upload names one session may hold at once; an older one goes when a new
// one is given beyond them.
constexpr size_t kUploadNamesKept = 16;
} // namespace

// ---- file transfers --------------------------------------------------------------

int ZRK_VandraAgent::AllowFileTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code)
{
    *code = EACCES;
    // The code starts as EACCES, so the refusals that set nothing else answer with it: no login, a
    // missing permission, an unknown upload name. A download of an unknown report changes it to
    // ENOENT, an upload beyond a quota to EFBIG.
    if (!m_loggedIn) {
        // As any request before a login: a flood of them fills no log.
        m_connection->ReportThrottled(transfer->upload ? "upload refused before a login"
                                                       : "download refused before a login");
        return 0;
    }
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    if (!transfer->upload) {
        // Only the file of a report the store holds, and only for who may view reports.
        if (!CheckPermission(ZRK_PERMISSION_VIEW_REPORTS)) return 0;
        // The path comes from the client, so the store must recognise it as one of its report
        // files. The null says that the report's details are not wanted here.
        if (!store->FindReportFile(transfer->path, nullptr)) {
            REPORT(ZRK_LEVEL_WARNING, "Download refused - %s is no stored report (%s@%s)", transfer->path, m_userName,
                   ClientAddress());
            *code = ENOENT;
            return 0;
        }
        return 1;
    }
    // Only to a fresh name this session was given, never over a file, and
    // within what all uploads not yet imported may take.
    if (!CheckPermission(ZRK_PERMISSION_ADD_REPORTS)) return 0;
    // The name is used up here, before the quota is asked. An upload refused below for its size
    // therefore needs a new name from GetNextReportFileName before it can be tried again.
    if (!TakeUploadName(transfer->path)) {
        REPORT(ZRK_LEVEL_WARNING, "Upload refused - %s is no upload name of this session (%s@%s)", transfer->path,
               m_userName, ClientAddress());
        return 0;
    }
    // Whatever the transfer carried in this field before, replacing an existing file is switched
    // off for uploads.
    transfer->replace = 0;
    // What the upload announces is held from now until it ends, so that
    // uploads under way cannot together pass the quota, nor one account's
    // take more than its share of it.
    uint64_t held = 0;
    // Test and reservation are one call to the store, so two sessions cannot both be granted the
    // same free room. The reservation goes by the announced size, as no byte has arrived yet.
    switch (store->ReserveUpload(transfer->path, m_userName, transfer->size, ZRK_VANDRA_UPLOAD_QUOTA,
                                 ZRK_VANDRA_UPLOAD_ACCOUNT_QUOTA, &held)) {
    // From here on FileTransferred has to run for this path: it ends the reservation and clears
    // m_uploading again.
    case ZRK_ClsReportManager::kUploadReserved: m_uploading = transfer->path; return 1;
    // Here held is what all uploads together take of the quota.
    case ZRK_ClsReportManager::kUploadQuotaFull:
        REPORT(ZRK_LEVEL_WARNING,
               "Upload refused - %" PRIu64 " bytes would pass the upload quota of %" PRIu64 " bytes (%" PRIu64
               " held) - %s (%s@%s)",
               transfer->size, ZRK_VANDRA_UPLOAD_QUOTA, held, transfer->path, m_userName, ClientAddress());
        break;
    // Here held counts this account's uploads alone, so the refusal can come while the whole quota
    // still has room.
    case ZRK_ClsReportManager::kUploadAccountFull:
        REPORT(ZRK_LEVEL_WARNING,
               "Upload refused - %" PRIu64 " bytes would pass the %" PRIu64
               " bytes one account may hold of the upload quota (%" PRIu64 " held by %s) - %s (%s@%s)",
               transfer->size, ZRK_VANDRA_UPLOAD_ACCOUNT_QUOTA, held, m_userName, transfer->path, m_userName,
               ClientAddress());
        break;
    }
    *code = EFBIG;
    // Reached by the refused reservations only, since the granted one has returned inside the
    // switch.
    return 0;
}

// Closes what AllowFileTransfer opened, for good and bad endings alike, and writes one log entry:
// ended as too slow, failed with another error, or done.
void ZRK_VandraAgent::FileTransferred(const ZRK_NetFileTransfer& transfer, uint64_t bytes, uint32_t err)
{
    // Downloads reserve nothing, so there is nothing to end for them in the store.
    if (transfer.upload) {
        // Whole, its file counts now, as its account's; cut short, nothing
        // of it stays.
        m_controller->GetReportManager()->EndUpload(transfer.path, err == 0, bytes);
        m_uploading.clear();
    }
    // Told apart from other errors because the log should say which limit was missed, and the
    // general error text cannot give the numbers.
    if (err == ZRK_ERR_TOO_SLOW) {
        const ZRK_NetTransport* t = m_connection->GetTransport();
        // The byte count picks the reason. With 1000 of 5000 bytes moved, the rate was too low;
        // with 5000 of 5000, the data was there and just its end was missing. A rate of 65536
        // bytes a second is shown as 64 KiB, and a window of 30000 ms as 30 s.
        const std::string why = bytes < transfer.size
                                    ? "it moved less than " + std::to_string(t->GetUploadRate() / 1024) +
                                          " KiB a second over " + std::to_string(t->GetUploadWindowMs() / 1000) + " s"
                                    : "its end did not come within " + std::to_string(t->GetUploadWindowMs() / 1000) +
                                          " s of its last bytes";
        REPORT(ZRK_LEVEL_WARNING,
               "%s@%s - upload of %s ended after %" PRIu64 " of %" PRIu64 " bytes: %s; what it announced is free again",
               m_userName, ClientAddress(), transfer.path, bytes, transfer.size, why.c_str());
    } else if (err)
        REPORT(ZRK_LEVEL_WARNING, "%s@%s - %s of %s failed after %" PRIu64 " bytes: %s", m_userName, ClientAddress(),
               transfer.upload ? "upload" : "download", transfer.path, bytes, ZRK_GetErrorDescr(err));
    else
        REPORT(ZRK_LEVEL_INFO, "%s@%s - %s %s (%" PRIu64 " bytes)", m_userName, ClientAddress(),
               transfer.upload ? "uploaded" : "downloaded", transfer.path, bytes);
}

// Looks the path up by its whole text among the names this session was given and removes it, so
// that one name allows one upload attempt. Returns 0 for a name that was not given out, was
// already used or has been pushed out by newer ones.
int ZRK_VandraAgent::TakeUploadName(const char* path)
{
    auto found = std::find(m_uploadNames.begin(), m_uploadNames.end(), path);
    if (found == m_uploadNames.end()) return 0;
    m_uploadNames.erase(found);
    return 1;
}

int ZRK_VandraAgent::GetReportIndexObj(uint32_t reportsMode, ZRK_ConfigObj** reportIndexObj)
{
    if (!Guard(__func__)) return 0;
    // Made before the store is held, so the lock covers just the reading of the index.
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ReportIndexObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetReportIndexObj cannot be made: not enough memory");
        return 0;
    }
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportIndex* index = store->GetReportIndex();
    // The index belongs to the store, so it must be written into the answer before hold ends. A
    // missing index fails the request like a failed write.
    if (!index || !index->Serialize(reportsMode, object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The report index cannot be written into the answer");
        return 0;
    }
    *reportIndexObj = object.release();
    return 1;
}

// Answers with the record of one report. An unknown id fails the request here, while GetReportInfo
// answers it with a status of 0.
int ZRK_VandraAgent::GetReportInfoObj(uint32_t reportId, ZRK_ConfigObj** reportInfoObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportInfo* info = nullptr;
    // The request carries no reports mode; the lookup uses mode 0, as GetReportFileName does.
    if (!store->GetReportInfo(0, reportId, &info) || !info) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown report ID - %lu", (unsigned long)reportId);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ReportInfoObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetReportInfoObj cannot be made: not enough memory");
        return 0;
    }
    // The info still points into the store. The hold taken above has to last until its fields are
    // in the reply object.
    if (!info->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The report info cannot be written into the answer - %lu", (unsigned long)reportId);
        return 0;
    }
    *reportInfoObj = object.release();
    return 1;
}

// Sends a complete report as an object. The store lends the report, Save copies it into the reply,
// and the store may then drop it from memory.
int ZRK_VandraAgent::GetReportObj(uint32_t reportsMode, uint32_t reportId, ZRK_ConfigObj** reportObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReport* report = nullptr;
    // Both the result and the pointer are tested, so a call that succeeds without giving a report
    // is also treated as not loaded.
    if (!store->GetReport(reportsMode, reportId, &report) || !report) {
        REPORT(ZRK_LEVEL_ERROR, "The report cannot be loaded - %lu:%lu", (unsigned long)reportsMode,
               (unsigned long)reportId);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ReportObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetReportObj cannot be made: not enough memory");
        return 0;
    }
    // Must be finished before UnloadReport below: the report is the store's, and its pointer is
    // not to be used after that call.
    if (!report->Save(object.get(), nullptr)) {
        REPORT(ZRK_LEVEL_ERROR, "The report cannot be written into the answer - %lu:%lu", (unsigned long)reportsMode,
               (unsigned long)reportId);
        return 0;
    }
    // A whole report sent away is not kept in memory for the next client.
    store->UnloadReport(reportsMode, reportId);
    *reportObj = object.release();
    return 1;
}

// Gives the name under which a client can then download the report; AllowFileTransfer checks it
// again when the transfer starts. The buffer must hold ZRK_NAME_SIZE characters.
int ZRK_VandraAgent::GetReportFileName(uint32_t reportId, char* reportFileName)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    // Building a name needs just the number, so the id is checked first: otherwise a name could be
    // given for a report that is not there.
    if (!store->IsReportExists(0, reportId)) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown report ID - %lu", (unsigned long)reportId);
        return 0;
    }
    // A name longer than the buffer is an error and not cut short, because a shortened name would
    // point to no file or to a different one.
    if (!store->BuildReportFileName(reportId, reportFileName, ZRK_NAME_SIZE)) {
        REPORT(ZRK_LEVEL_ERROR, "The file name of report %lu does not fit", (unsigned long)reportId);
        return 0;
    }
    return 1;
}

int ZRK_VandraAgent::GetNextReportFileName(char* reportFileName)
{
    if (!Guard(__func__)) return 0;
    // An unguessable upload name: only such a name can be imported, and
    // only this session may upload to it.
    if (!m_controller->GetReportManager()->BuildUploadFileName(reportFileName, ZRK_NAME_SIZE)) {
        REPORT(ZRK_LEVEL_ERROR, "No upload file name can be made in the reports folder");
        return 0;
    }
    // Makes room before adding, so the list stays within kUploadNamesKept. With 16 names open, the
    // oldest is dropped and the new one becomes the 16th; an upload to the dropped name is then
    // refused.
    if (m_uploadNames.size() >= kUploadNamesKept) m_uploadNames.pop_front();
    // Stored exactly as sent to the client, since TakeUploadName compares the text the transfer
    // brings with this entry.
    m_uploadNames.emplace_back(reportFileName);
    return 1;
}

// Looks for a report by its describing values instead of its id. Finding none is a normal answer:
// the request returns 1 and reportId is 0xFFFFFFFF.
int ZRK_VandraAgent::IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                                    const char* label, const char* inputSignature, uint32_t* reportId)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportIndex* index = store->GetReportIndex();
    uint32_t id = 0xFFFFFFFF;
    // Set again after a failed search, so the client gets the "none" value even if the call wrote
    // something into id before it failed.
    if (!index || !index->IsReportExists(reportsMode, date, time, hostName, label, inputSignature, &id))
        id = 0xFFFFFFFF;
    *reportId = id;
    return 1;
}

// Answers with a few plain values instead of an object. An unknown report gives status 0, empty
// date and time and 0 files, and the request itself succeeds.
int ZRK_VandraAgent::GetReportInfo(uint32_t reportsMode, uint32_t reportId, uint32_t* status, char* date, char* time,
                                   uint32_t* totalFiles)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportInfo* info = nullptr;
    if (!store->GetReportInfo(reportsMode, reportId, &info) || !info) {
        *status = 0;
        // Every output is set on this path too, so that the reply carries no leftover content of
        // the buffers.
        date[0] = time[0] = '\0';
        *totalFiles = 0;
        return 1;
    }
    *status = 1;
    // Copied while the store is held, because the texts belong to the info. Both buffers need
    // ZRK_NAME_SIZE characters.
    ZRK_StrnCpy(date, info->GetDate(), ZRK_NAME_SIZE);
    ZRK_StrnCpy(time, info->GetTime(), ZRK_NAME_SIZE);
    *totalFiles = info->GetTotalFiles();
    return 1;
}

// Stores a report sent as an object, unless the store already has it. A duplicate is no failure:
// the request returns 1 with ZRK_STATUS_REPORT_EXISTS and the id of the report already there.
int ZRK_VandraAgent::AddReportObj(uint32_t reportsMode, ZRK_ConfigObj* reportObj, uint32_t* pStatus,
                                  uint32_t* pReportId)
{
    if (!Guard(__func__)) return 0;
    auto report = std::make_unique<ZRK_ClsReport>(m_config, m_userConfig);
    uint32_t err = 0;
    // Reading the report can be done without the store, so it comes before the Holder and other
    // sessions are not kept waiting by a large report.
    if (!report->Load(reportObj, nullptr, &err)) {
        REPORT(ZRK_LEVEL_ERROR, "The report sent cannot be read");
        return 0;
    }
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    // One hold over the test and the adding: two uploads of one report
    // cannot both be stored.
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportIndex* index = store->GetReportIndex();
    uint32_t id = 0xFFFFFFFF;
    // Two reports are the same when mode, date, time, host, label and input signature match. If a
    // client sends one report twice and the first got id 12, the second answer is 12 as well and
    // nothing is added.
    if (index && index->IsReportExists(reportsMode, report->GetDate(), report->GetTime(), report->GetHostName(),
                                       report->GetLabel(), report->GetInputSignature(), &id)) {
        *pStatus = ZRK_STATUS_REPORT_EXISTS;
        *pReportId = id;
        return 1;
    }
    // The report stays owned by this method and is freed on return. The id is passed on to the
    // client only after the adding has succeeded.
    if (!store->AddReport(reportsMode, report.get(), &id)) return 0;
    *pStatus = 1;
    *pReportId = id;
    return 1;
}

// Last step of an upload: turns a finished file into a report of the store. The outputs are
// written only on success.
int ZRK_VandraAgent::ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    // An upload is its account's: a name another account was given is
    // not imported, however it was learnt.
    if (!store->IsUploadOf(fileName, m_userName)) {
        REPORT(ZRK_LEVEL_ERROR, "Import refused - %s is no finished upload of the account %s (%s@%s)", fileName,
               m_userName, m_userName, ClientAddress());
        return 0;
    }
    uint32_t err = 0, id = 0xFFFFFFFF;
    if (!store->ImportReport(reportsMode, fileName, &err, &id)) return 0;
    *pStatus = 1;
    *pReportId = id;
    return 1;
}

int ZRK_VandraAgent::DeleteReport(uint32_t reportsMode, uint32_t reportId)
{
    if (!Guard(__func__)) return 0;
    m_controller->GetReportManager()->DeleteReport(reportsMode, reportId, 1);
    return 1;
}

// Makes a view with one filter and returns its id. The view belongs to the store, so it outlasts
// this request, and the client uses the id to analyse, fetch and finally delete it.
int ZRK_VandraAgent::AddReportView(uint32_t reportsMode, uint32_t filterActive, uint32_t filterMode,
                                   uint32_t filterOperator, const char* filterValue, uint32_t* viewId)
{
    if (!Guard(__func__)) return 0;
    uint32_t id = 0;
    if (!m_controller->GetReportManager()->AddReportView(reportsMode, int(filterActive), filterMode, filterOperator,
                                                         filterValue, &id)) {
        REPORT(ZRK_LEVEL_ERROR, "The report view cannot be made");
        return 0;
    }
    *viewId = id;
    return 1;
}

// Works in three steps: learn the view's mode under a short hold, connect to the database with no
// hold, then analyse under a second hold. This keeps a slow connection from blocking the store for
// the other sessions.
int ZRK_VandraAgent::AnalyzeReports(uint32_t viewId, uint32_t analysisMode)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    uint32_t reportsMode = 0;
    {
        // Ends with this block. Just the mode is taken out, as a plain number, so no pointer into
        // the store is kept while it is not held.
        ZRK_ClsReportManager::Holder hold(store);
        ZRK_ClsReportView* view = nullptr;
        if (!store->GetReportView(viewId, &view) || !view) {
            REPORT(ZRK_LEVEL_ERROR, "Unknown report view id - %lu", (unsigned long)viewId);
            return 0;
        }
        reportsMode = view->GetReportsMode();
    }
    // Views of the report database read their users and history there.
    std::unique_ptr<ZRK_SqlManager> sql;
    // A connection is made only for mode 1 with an analysis other than 0. Mode 1 with analysis 2
    // connects; mode 1 with analysis 0, or mode 0 with any analysis, leaves sql null and goes on.
    if (reportsMode == 1 && analysisMode != 0 && !(sql = ConnectReportDatabase())) {
        REPORT(ZRK_LEVEL_ERROR, "The report view cannot be analyzed - %lu", (unsigned long)viewId);
        return 0;
    }
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportView* view = nullptr;
    // Looked up a second time because another client may have deleted the view while the store was
    // not held. The pointer of the first lookup must not be used here.
    if (!store->GetReportView(viewId, &view) || !view) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown report view id - %lu", (unsigned long)viewId);
        return 0;
    }
    // The connection is null when none was needed above. It is closed by its unique_ptr when the
    // method returns, whatever the result.
    if (!view->AnalyzeReports(sql.get(), analysisMode)) {
        REPORT(ZRK_LEVEL_ERROR, "The report view cannot be analyzed - %lu", (unsigned long)viewId);
        return 0;
    }
    return 1;
}

// Opens a database connection from the ODBC settings and hands it to the caller, who owns it. Null
// means that ODBC is switched off or the connection failed; the reason is already in the log.
std::unique_ptr<ZRK_SqlManager> ZRK_VandraAgent::ConnectReportDatabase()
{
    char source[ZRK_NAME_SIZE] = "", user[ZRK_NAME_SIZE] = "", password[ZRK_NAME_SIZE] = "";
    int enabled = 0;
    {
        // Copies the settings so the hold can end before connecting. Pointers into the
        // configuration could go stale as soon as another session changes it.
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        enabled = m_userConfig->GetEnableOdbc();
        ZRK_StrnCpy(source, m_userConfig->GetOdbcDataSource(), sizeof source);
        ZRK_StrnCpy(user, m_userConfig->GetOdbcUser(), sizeof user);
        ZRK_StrnCpy(password, m_userConfig->GetOdbcPassword(), sizeof password);
    }
    std::unique_ptr<ZRK_SqlManager> sql;
    if (!enabled) {
        REPORT(ZRK_LEVEL_ERROR, "SQL Database is not configured");
    } else {
        sql = std::make_unique<ZRK_SqlManager>(m_config, m_userConfig, m_controller->GetOptions());
        // Holds the driver's own message, which is logged as a second entry when there is one.
        char errText[ZRK_PATH_SIZE] = "";
        // The connection may take long: no lock is held meanwhile.
        if (!sql->Connect(source, user[0] ? user : nullptr, password[0] ? password : nullptr, errText,
                          sizeof errText)) {
            REPORT(ZRK_LEVEL_ERROR, "Unable to connect to the specified ODBC data source.");
            if (errText[0]) REPORT(ZRK_LEVEL_ERROR, "%s", errText);
            // Turns the failed connection into null, which is what AnalyzeReports tests for.
            sql.reset();
        }
    }
    // Placed after both branches so the copied password is wiped whether ODBC was off, the
    // connection failed or it succeeded. OPENSSL_cleanse is used because a compiler may drop a
    // plain memset on a buffer that is not read again.
    OPENSSL_cleanse(password, sizeof password);
    return sql;
}

// Sends the view as it stands in the store now. The store is held from the lookup until the view
// is written, so it cannot be deleted in between.
int ZRK_VandraAgent::GetReportViewObj(uint32_t viewId, ZRK_ConfigObj** viewObj)
{
    if (!Guard(__func__)) return 0;
    ZRK_ClsReportManager* store = m_controller->GetReportManager();
    ZRK_ClsReportManager::Holder hold(store);
    ZRK_ClsReportView* view = nullptr;
    if (!store->GetReportView(viewId, &view) || !view) {
        REPORT(ZRK_LEVEL_ERROR, "Unknown report view id - %lu", (unsigned long)viewId);
        return 0;
    }
    std::unique_ptr<ZRK_ConfigObj> object(NewReplyObject("ViewObj"));
    if (!object) {
        REPORT(ZRK_LEVEL_ERROR, "The answer to GetReportViewObj cannot be made: not enough memory");
        return 0;
    }
    if (!view->Serialize(object.get())) {
        REPORT(ZRK_LEVEL_ERROR, "The report view cannot be written into the answer - %lu", (unsigned long)viewId);
        return 0;
    }
    *viewObj = object.release();
    return 1;
}

int ZRK_VandraAgent::DeleteReportView(uint32_t viewId)
{
    if (!Guard(__func__)) return 0;
    // The store's result is the request's result.
    return m_controller->GetReportManager()->DeleteReportView(viewId);
}
