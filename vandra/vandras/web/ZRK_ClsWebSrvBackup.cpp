// Backup and restore of the user configuration.
//
// The backup is the whole user configuration with the product type, in the
// enciphered file form of the system's configuration files, its passwords
// sealed once more inside. It is written into the process's private
// temporary folder, sent as the answer to the form that asked for it (only
// that session gets it, once) and removed: no backup lies in a folder the
// web server serves.
//
// A restore reads the uploaded file whole and checks it (the file form, type
// 1011, this product's type, every part of the configuration) before it
// stops the tasks and replaces anything; a failure after that puts the old
// configuration back. Passwords are only ever taken in their sealed form.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "base/WPQ_Escape.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "jobs/ZRK_SpaceMonList.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/random.h>

#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
// The space monitor list after the configuration lock: its ready event is
// the one lock of the monitor thread, and a backup or restore reads or
// replaces that list too.
class MonitorsHold
{
  public:
    explicit MonitorsHold(ZRK_ClsConfigUser* user) : m_ready(user->GetSpaceMonitors()->GetReady())
    {
        m_ready->Wait(ZRK_INFINITE);
    }
    ~MonitorsHold() { m_ready->Set(); }
    MonitorsHold(const MonitorsHold&) = delete;
    MonitorsHold& operator=(const MonitorsHold&) = delete;

  private:
    ZRK_Event* m_ready;
};

// A fresh file name in the private temporary folder; empty when there is none.
std::string PrivateFile(const char* kind)
{
    char folder[ZRK_PATH_SIZE];
    unsigned char random[8];
    if (!ZRK_GetTempDir(folder, sizeof folder, 1) || getrandom(random, sizeof random, 0) != sizeof random) return "";
    char name[64];
    snprintf(name, sizeof name, "%s-%02x%02x%02x%02x%02x%02x%02x%02x.qzc", kind, random[0], random[1], random[2],
             random[3], random[4], random[5], random[6], random[7]);
    return ZRK_JoinPath(folder, name);
}
} // namespace

int ZRK_ClsWebSrvBackup::BackupConfig(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_ConfigObj backup("UserConfig");
    {
        ZRK_MutexLock config(GetConfigLock());
        MonitorsHold monitors(m_userConfig);
        if (!m_userConfig->Serialize(&backup) || !backup.AddField("ProductType", m_config->GetProductType(), 0))
            return m_web.AnswerError(context, 500, "Cannot backup product configuration");
    }
    const std::string path = PrivateFile("backup");
    uint32_t err = 0;
    ZRK_HttpData* data = context->reply->GetData();
    const int loaded =
        !path.empty() && backup.Save(path.c_str(), ZRK_GetDck(), &err) && data->LoadFile(path.c_str(), &err);
    if (!path.empty()) ZRK_DeleteFile(path.c_str(), nullptr);
    if (!loaded) {
        REPORT(ZRK_LEVEL_ERROR, "Cannot save backup configuration file (%s)",
               ZRK_GetErrorDescr(err ? err : ZRK_ERR_INTERNAL));
        return m_web.AnswerError(context, 500, "Cannot save backup configuration file");
    }
    tagZRK_DATE date{};
    ZRK_GetCurrentDate(&date);
    char name[ZRK_NAME_SIZE];
    snprintf(name, sizeof name, "%s_backup_%.4u%.2u%.2u.qzc", m_config->GetReportFilePrefix(), date.year, date.month,
             date.day);
    context->reply->SetKind(ZRK_HTTP_REPLY_DATA);
    data->SetContentType("application/octet-stream");
    data->SetAttachment(name);
    REPORT(ZRK_LEVEL_INFO, "Configuration backup made - %s",
           WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    return 1;
}

int ZRK_ClsWebSrvBackup::RestoreConfig(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        if (!page->OpenPage("Restore Product Configuration")) return 0;
        int done =
            m_web.AddPageHeader(context) && m_web.AddFormStart(context, "restore_configuration", 1) &&
            page->AddText("<table class='dialog restore'><thead><tr><th colspan=2>Restore Product "
                          "Configuration</th></tr></thead><tbody>") &&
            page->AddText("<tr><td><label for='backup_file'>Backup File:</label></td><td><input type='file' "
                          "id='backup_file' name='backup_file' accept='.qzc' required></td></tr>") &&
            page->AddText("<tr><td colspan=2 class='hint'>The whole configuration is replaced, the commands "
                          "included; running tasks are stopped first.</td></tr></tbody></table>") &&
            page->AddText("<div class='toolbar'><button type='submit' class='button default'>Restore</button>") &&
            m_web.AddBackButton(context, "Cancel") && page->AddText("</div></form>") && m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }
    ZRK_HttpPart* part = nullptr;
    ZRK_List<ZRK_HttpPart*>* parts = context->request->GetPartList();
    if (parts->GetHead()) part = parts->GetHead()->GetValue();
    if (!part || strcmp(part->GetName(), "backup_file") != 0 || !part->GetDataLength())
        return m_web.AnswerFormError(context, 400, "Cannot access backup file data.");

    // The upload is read whole from a private file that is gone at once.
    const std::string path = PrivateFile("restore");
    uint32_t err = 0;
    if (path.empty()) return m_web.AnswerError(context, 500, "Cannot create restore file.");
    if (!ZRK_WriteFileAtomic(path.c_str(), part->GetData(), part->GetDataLength(), 0600, &err))
        return m_web.AnswerError(context, 500, "Cannot save restore file.");
    ZRK_ConfigObj backup("UserConfig");
    const int loaded = backup.Load(path.c_str(), ZRK_GetDck(), &err);
    ZRK_DeleteFile(path.c_str(), nullptr);
    if (!loaded) {
        const std::string text = "Error loading configuration file - " + WPQ_WebEscape::Html(part->GetFileName()) +
                                 " (" + ZRK_GetErrorDescr(err) + ")";
        return m_web.AnswerFormError(context, 400, text.c_str());
    }
    uint32_t fileType = 0, productType = 0;
    const int ours = backup.GetField("FileType", &fileType) && fileType == WPQ_USER_CONFIG_FILE_TYPE &&
                     backup.GetField("ProductType", &productType) && productType == m_config->GetProductType();
    // Every part must read back before anything is replaced.
    std::unique_ptr<ZRK_ClsConfigUser> trial(new (std::nothrow) ZRK_ClsConfigUser(m_config, m_options));
    if (!ours || !trial || !trial->Deserialize(m_config, &backup, WPQ_CFG_PART_ALL))
        return m_web.AnswerFormError(context, 400, "The specified configuration file is invalid.");
    trial.reset();

    const int stopped = m_web.CallTaskManager(ZRK_TASK_CMD_STOP_ALL, ZRK_TASK_NO_ID, ZRK_TASK_WAIT_SHORT, 0, nullptr);
    if (stopped < 0) return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::RestoreConfig: Cannot get task data");
    if (!stopped) return m_web.AnswerError(context, 500, "Cannot Stop Running Tasks");
    {
        ZRK_MutexLock config(GetConfigLock());
        MonitorsHold monitors(m_userConfig);
        std::unique_ptr<ZRK_ClsConfigUser> old(m_userConfig->Clone(m_config));
        if (!old) return m_web.AnswerError(context, 500, "Cannot restore product configuration.");
        if (!m_userConfig->Deserialize(m_config, &backup, WPQ_CFG_PART_ALL)) {
            m_userConfig->SetConfig(m_config, old.get(), WPQ_CFG_PART_ALL);
            return m_web.AnswerError(context, 500, "Cannot restore product configuration.");
        }
        if (!m_userConfig->SaveConfig()) {
            m_userConfig->SetConfig(m_config, old.get(), WPQ_CFG_PART_ALL);
            REPORT(ZRK_LEVEL_ERROR, "Unable to save configuration.");
            return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
        }
    }
    REPORT(ZRK_LEVEL_INFO, "Configuration restored - %s", WPQ_Escape::Printable(context->session.user.c_str()).c_str());
    return page->RedirectTo("restart_server");
}
