// The classify page: a classification of all hard disks of the server
// computer, or of chosen directories and network shares, with a plug-in.
// Posting it adds a new command with a free name, saves the configuration,
// starts the command through the task manager and shows the command page.
#include "web/ZRK_ClsWebSrv.h"

#include "ZRK_FileSys.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "agents/ZRK_ClsTaskManager.h"
#include "base/WPQ_Escape.h"
#include "base/WPQ_NetworkPath.h"
#include "commands/ZRK_ClsCommandList.h"
#include "config/ZRK_ClsConfigUser.h"
#include "http/WPQ_WebEscape.h"
#include "volumes/ZRK_DiskVolume.h"
#include "volumes/ZRK_VolumeInfo.h"
#include "web/ZRK_WebPage.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Serves one page in two halves: a request other than POST writes the form, and a POST turns it
// into a saved, started command. The POST path builds the command in a unique_ptr, so a refusal
// along the way frees it and leaves the configuration untouched. Inputs come first, then the
// account check, the plug-in and the test that local paths exist; the command joins the list after
// that. The configuration lock is taken in short separate spans around the shared lists, and this
// code does not hold it while paths are tested or the task manager is called.
#define REPORT ZRK_GetReportFunction("ZRK_ClsWebSrv", __LINE__)

namespace
{
constexpr uint32_t kLocationsLength = 260;

// The first name free in the list: base, else "base 2", "base 3", ...
std::string FreeName(ZRK_ClsCommandList* list, const std::string& base)
{
    // Counting starts at 2 because the bare name is tried first: with "Classify All Disks" and
    // "Classify All Disks 2" in the list the result is "Classify All Disks 3". The caller must
    // hold the configuration lock until the command is added, or another request could take the
    // name found here.
    std::string name = base;
    for (unsigned long n = 2; list->IsCommandExists(name.c_str()); ++n)
        name = base + " " + std::to_string(n);
    return name;
}

// The root of every local hard disk as an input of command.
int AddHardDisks(ZRK_ClsCommand* command, const char** failure)
{
    // On 0, failure points to a string literal that the caller shows, so it needs no freeing; on 1
    // it is left as it was.
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    if (!ZRK_GetDiskVolumeList(&volumes)) {
        *failure = "ZRK_ClsWebSrv::ClassifyFiles: cannot get disk volume list.";
        return 0;
    }
    // done doubles as the loop's stop flag: the first disk that cannot be added ends the walk, yet
    // control still reaches the call below that frees the volume list.
    int done = 1;
    for (auto* item = volumes.GetHead(); done && item; item = item->GetNext())
        if (item->GetValue()->type == ZRK_VOLUME_FIXED && !command->AddInputDir(item->GetValue()->rootPath)) {
            *failure = "ZRK_ClsWebSrv::ClassifyFiles: cannot add input disk.";
            done = 0;
        }
    ZRK_FreeDiskVolumeList(&volumes);
    return done;
}
} // namespace

int ZRK_ClsWebSrvClassify::Classify(tagZRK_HTTP_WEB_DATA* context)
{
    ZRK_HttpPage* page = context->reply->GetPage();
    if (context->request->GetMethod() != ZRK_HTTP_POST) {
        page->AddScript("resources/classify.js", "text/javascript");
        page->SetBodyTags("data-page='classify'");
        if (!page->OpenPage("Classify Files")) return 0;
        int done = m_web.AddPageHeader(context) && page->AddText("<div class='caption'>Classify Files</div>") &&
                   m_web.AddFormStart(context, "classify") &&
                   page->AddText("<input type='hidden' id='submit_mode' name='submit_mode' value='CLASSIFY'>") &&
                   page->AddText("<table class='dialog classify'><tr><td><label for='classify_plugin'>Classification "
                                 "Plugin:</label></td><td><select id='classify_plugin' class='classify_plugin' "
                                 "name='classify_plugin'>");
        {
            // The lock covers just the walk over the plug-in list, which is shared configuration;
            // the fixed markup around it does not need it.
            ZRK_MutexLock config(GetConfigLock());
            // The plug-in a command takes by default comes first to hand.
            for (auto* item = m_userConfig->GetPluginList()->GetHead(); done && item; item = item->GetNext())
                done = page->AddString(
                    "<option value='%lu'%s>%s</option>", (unsigned long)item->GetId(),
                    strcmp(item->GetValue()->GetModuleName(), ZRK_ClsModuleList::kDefaultPlugin) ? "" : " selected",
                    H(item->GetValue()->GetModuleName()).c_str());
        }
        done = done && page->AddText("</select></td></tr>") &&
               page->AddText("<tr><td><label for='classify_locations_mode'>Classify:</label></td><td><select "
                             "id='classify_locations_mode' name='classify_locations_mode'>"
                             "<option value='0'>Classify All Computer Hard Disks</option>"
                             "<option value='1'>Classify Directories or Network Shares</option></select></td></tr>") &&
               page->AddString("<tr><td><label for='classify_locations_value'>Directories:</label></td><td><input "
                               "type='text' id='classify_locations_value' class='classify_locations_value' "
                               "name='classify_locations_value' maxlength='%lu' placeholder='/data;//server/share'>"
                               "<p class='hint'>Separate several directories or shares with \";\".</p></td></tr>",
                               (unsigned long)kLocationsLength) &&
               page->AddText("</table><div class='toolbar'><button type='submit' class='button "
                             "default'>Classify</button>") &&
               m_web.AddLinkButton(context, "Cancel", "status") && page->AddText("</div></form>") &&
               m_web.AddPageFooter(context);
        return done ? 1 : 0;
    }

    ZRK_ConfigObj* form = context->request->GetPostData();
    // Held on the heap because the command list takes the object over at the end; until release()
    // the early returns below free it.
    std::unique_ptr<ZRK_ClsCommand> command(new ZRK_ClsCommand(m_userConfig));
    uint32_t mode = 0;
    if (!form->IsFieldExists("classify_locations_mode"))
        return m_web.AnswerFormError(context, 400,
                                     "ZRK_ClsWebSrv::ClassifyFiles: cannot access classify locations mode.");
    // Mode 0 is the hard disks and 1 the typed locations, the two values the form offers. The
    // rejected text is escaped with H because it is echoed into an HTML page.
    if (!ZRK_ClsWebSrv::GetParam(form, "classify_locations_mode", &mode) || mode > 1)
        return m_web.AnswerFormError(context, 400,
                                     ("ZRK_ClsWebSrv::ClassifyFiles: invalid classify locations mode - " +
                                      H(ZRK_ClsWebSrv::GetParam(form, "classify_locations_mode").c_str()))
                                         .c_str());
    uint32_t directories = 0;
    if (mode == 1) {
        std::string value =
            WPQ_WebEscape::FromPrintable(ZRK_ClsWebSrv::GetParam(form, "classify_locations_value").c_str());
        size_t start = 0;
        // The test is <= so that the text after the last ";" is handled and an empty value still
        // ends. For "/a;/b" (5 characters) start goes 0, 3, 6 and two paths are added; for an
        // empty value it goes 0, 1 and none is.
        while (start <= value.size()) {
            size_t end = value.find(';', start);
            if (end == std::string::npos) end = value.size();
            std::string path = value.substr(start, end - start);
            start = end + 1;
            if (path.empty()) continue;
            if (path.size() >= ZRK_PATH_SIZE || !command->AddInputDir(path.c_str()))
                return m_web.AnswerFormError(context, 400, "The path of a directory is too long.");
            ++directories;
        }
        // Input such as ";;" passes the loop without adding anything and is caught here.
        if (!directories)
            return m_web.AnswerFormError(context, 400, "Enter at least one directory or network share to classify.");
    } else {
        const char* failure = nullptr;
        if (!AddHardDisks(command.get(), &failure)) return m_web.AnswerError(context, 500, failure);
    }
    if (m_web.IsSystemAccount() && command->IncludesNetworkLocations()) return m_web.ShowSystemAccountWarning(context);
    uint32_t pluginId = 0;
    if (!form->IsFieldExists("classify_plugin"))
        return m_web.AnswerFormError(context, 400,
                                     "ZRK_ClsWebSrv::ClassifyFiles: cannot access plugin id in post data");
    {
        // The module is looked up and used within one lock span, because the pointer leads into
        // the shared plug-in list.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_ClsModuleInfo* module = nullptr;
        if (!ZRK_ClsWebSrv::GetParam(form, "classify_plugin", &pluginId) ||
            !m_userConfig->GetPluginList()->GetItem(pluginId, &module) || !module) {
            char text[ZRK_NAME_SIZE];
            snprintf(text, sizeof text, "ZRK_ClsWebSrv::ClassifyFiles: Invalid plugin ID - %lu",
                     (unsigned long)pluginId);
            return m_web.AnswerFormError(context, 400, text);
        }
        command->SetPluginName(module->GetModuleName());
    }
    // Shares are reached through the server's share logins when the run
    // walks them; here only local directories can be looked at.
    for (auto* item = command->GetInputs()->GetHead(); item; item = item->GetNext())
        if (!WPQ_NetworkPath::IsNetworkPath(item->GetName()) && !ZRK_IsPathExists(item->GetName()))
            return m_web.AnswerFormError(context, 400, "One or more of the specified directories does not exist.");

    uint32_t id = 0;
    std::string name;
    {
        // Choosing the free name, adding the command and saving happen under one lock, so no other
        // request that takes this lock can claim the name in between.
        ZRK_MutexLock config(GetConfigLock());
        ZRK_ClsCommandList* list = m_userConfig->GetCommandList();
        // A count of 1 gives "Classify Directory", a higher one "Classify Directories"; with mode
        // 0 the count stays 0 and is not looked at.
        name = FreeName(list, mode == 0 ? "Classify All Disks"
                                        : std::string("Classify Director") + (directories == 1 ? "y" : "ies"));
        command->SetName(name.c_str());
        if (!list->AddCommand(command.get(), &id))
            return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::ClassifyFiles: cannot create new classify command.");
        command.release(); // the list's now
        ZRK_ClsCommand* added = nullptr;
        if (!list->GetCommand(id, &added) || !added)
            return m_web.AnswerError(context, 500, "ZRK_ClsWebSrv::ClassifyFiles: cannot access new classify command.");
        if (!m_web.SaveUserConfig()) return m_web.AnswerError(context, 500, "Cannot save product configuration file.");
    }
    uint32_t taskId = 0;
    // Called after the lock is released, since the start can wait as long as ZRK_TASK_WAIT_LONG
    // allows. A negative result means the task data could not be had, 0 that the command did not
    // start.
    int started = m_web.CallTaskManager(ZRK_TASK_CMD_START, id, ZRK_TASK_WAIT_LONG, 0, &taskId);
    if (started < 0) {
        char text[ZRK_NAME_SIZE];
        snprintf(text, sizeof text, "ZRK_ClsWebSrv::ClassifyFiles: Cannot get task data for command - %lu",
                 (unsigned long)id);
        return m_web.AnswerError(context, 500, text);
    }
    if (!started) return m_web.AnswerError(context, 500, ("Cannot Start Command: " + H(name.c_str())).c_str());
    REPORT(ZRK_LEVEL_INFO, "%s - Start Command (CmdId=%lu, TaskId=%lu)", WPQ_Escape::Printable(name.c_str()).c_str(),
           (unsigned long)id, (unsigned long)taskId);
    return page->RedirectTo("command?cid=%lu", (unsigned long)id);
}
