// The desktop window: command line, configurations, start modes, the first
// start and the window state.
#include "ZRK_ClsGui.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_FirstStartDlg.h"
#include "engine/WPQ_Product.h"

#include "ZRK_ClsControlPanel.h"

#include <QApplication>
#include <QTimer>
#include <QToolBar>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// The option's text; 0 when it is absent or empty.
int OptionText(const ZRK_ConfigObj& options, const char* name, char* buffer, uint32_t size)
{
    *buffer = 0;
    // An option given without text counts as absent, so Run moves on to the next start mode. The
    // buffer is emptied beforehand so that the final test reads a defined first character.
    return options.IsFieldExists(name) && options.GetTextField(name, buffer, size) && *buffer ? 1 : 0;
}

// A profile id written in decimal digits only (a name such as "Backup" or
// "2nd run" is no id); 0 otherwise.
int ParseProfileId(const char* text, uint32_t* id)
{
    // The digit loop below would let an empty text pass, so it is refused first.
    if (!*text) return 0;
    // strtoull alone would accept leading blanks and a sign: " 5" would read as 5, and "-1" would
    // wrap round to a huge value.
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    // strtoull sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would refuse a good id.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = strtoull(text, &end, 10);
    // 0xFFFFFFFF marks "no profile selected" in m_selectedCommandId, so the largest id is one
    // less: "4294967294" is taken, "4294967295" is not.
    if (errno || *end || value > 0xFFFFFFFEull) return 0;
    *id = uint32_t(value);
    return 1;
}

} // namespace

// Loads the configuration, then picks one start mode; "execute" wins over "shell" when both are
// given. The result is 0 for a start that failed or was cancelled, and 1 once the event loop has
// run and ended.
int ZRK_ClsGui::Run(QApplication* app, int argc, char** argv)
{
    if (!ParseCommandLine(argc, argv)) return 0;
    if (!LoadConfiguration()) return 0;
    started = 1;
    char value[4096];
    int result;
    if (OptionText(commandLine, "execute", value, sizeof value))
        result = StartExecute(app, value);
    else if (OptionText(commandLine, "shell", value, sizeof value))
        result = StartShell(app, value);
    else
        result = StartDefault(app);
    // A start that failed saves nothing at shut-down.
    if (!result) m_configLoaded = 0;
    return result;
}

int ZRK_ClsGui::RunEventLoop(QApplication* app)
{
    // The exit code of exec() is dropped, because Run reads 0 as a failed start and would then
    // clear m_configLoaded.
    app->exec();
    return 1;
}

// Has three outcomes: a readable file with at least one profile is used, a file that could not be
// read ends the start untouched, and a damaged one is replaced by the defaults. m_configLoaded is
// set just in the first and last case, after the options have been applied.
int ZRK_ClsGui::LoadConfiguration()
{
    if (!productConfig.Init("vandrag") || !productConfig.LoadConfig()) {
        WPQ_Prompter::Critical(this, "Unable to load product configuration.");
        return 0;
    }
    if (!userConfig.Init(&productConfig, nullptr)) {
        WPQ_Prompter::Critical(this, "Unable to load user configuration file.");
        return 0;
    }
    uint32_t err = 0;
    // A file that loads but holds no profile is not accepted either; with err still 0 it goes the
    // way of a damaged file and is reset.
    if (userConfig.LoadConfig(&productConfig, &err) && userConfig.GetCommandList()->Count() > 0) {
        if (!ApplyGuiOptions()) return 0;
        m_configLoaded = 1;
        return 1;
    }
    // A file that could not be read (permission, I/O) is no damaged file:
    // it keeps the user's profiles, so nothing may be written over it.
    if (err && !ZRK_IsDamageError(err)) {
        WPQ_Prompter::Critical(this,
                               QString("Unable to load user configuration file.\n%1").arg(ZRK_GetErrorDescr(err)));
        return 0;
    }
    WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error",
                      "User configuration file is corrupted.\nReseting the current user profile to the default "
                      "configuration.",
                      QMessageBox::Ok);
    // The chain stops at its first failure, so the file is written only after the default
    // configuration has been built in full.
    if (!userConfig.Init(&productConfig, nullptr) || !userConfig.InitDefConfig(&productConfig) ||
        !userConfig.SaveConfig()) {
        WPQ_Prompter::Critical(this, "Unable to reset user configuration file.");
        return 0;
    }
    if (!ApplyGuiOptions()) return 0;
    m_configLoaded = 1;
    return 1;
}

int ZRK_ClsGui::ApplyGuiOptions()
{
    // A limit of 0 means none is configured, and the message log keeps the one it has.
    if (userConfig.GetMaxLogMessage() > 0) GetMessageLog()->SetMaxDebugMessage(userConfig.GetMaxLogMessage());
    // A configuration file the command-line tool wrote first (the two share
    // it) holds neither option: the window's defaults stand then.
    if (GetToolBar()) GetToolBar()->setVisible(userConfig.GetAdvancedOptionOrDefault("Show Main Toolbar") != 0);
    m_confirmOnClose = userConfig.GetAdvancedOptionOrDefault("Show Confirmation Dialog on Close");
    return 1;
}

int ZRK_ClsGui::StartDefault(QApplication* app)
{
    // The default profile is selected after StartGui because the control panel is filled there. If
    // that profile is missing, the window still opens, with no selection made here.
    DoCheckUpdates();
    if (!StartGui(app)) return 0;
    ZRK_ClsCommand* profile = nullptr;
    if (userConfig.GetCommand(ZRK_DEFAULT_PROFILE, &profile) && profile)
        m_controlPanel->SelectCommand(profile->GetId(), 1, ZRK_ClsControlPanel::kFolderIcon);
    return RunEventLoop(app);
}

// Runs the default profile on the paths listed in the file at path. The profile dialog comes
// before the main window, so cancelling it ends the program without the window having been shown.
int ZRK_ClsGui::StartShell(QApplication* app, const char* path)
{
    ZRK_ConfigObj shell("ShellCommand");
    uint32_t err = 0;
    if (!shell.Load(path, ZRK_GetDck(), &err)) return 0;
    ZRK_ClsCommand* profile = nullptr;
    if (!userConfig.GetCommand(ZRK_DEFAULT_PROFILE, &profile) || !profile) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot access default profile");
        return 0;
    }
    ZRK_Field* inputs = nullptr;
    if (shell.GetFieldByName("Inputs", &inputs) && inputs->GetChildList()) {
        // The listed paths replace the profile's inputs. A file without an "Inputs" list leaves
        // them as they are.
        profile->GetInputs()->Clear();
        // Each path is the name of a child field, not its value; unnamed children are skipped.
        for (ZRK_Field* input = inputs->GetChildList()->GetHead(); input; input = input->GetNext())
            if (input->GetName() && *input->GetName()) profile->GetInputs()->AddItemToTail(0, input->GetName());
    }
    ZRK_ClsDlg dialog(nullptr, &productConfig, &userConfig, &commandLine, profile, 0);
    dialog.setWindowIcon(WPQ_Style::Icon("vandrag_16px.png"));
    dialog.FillDialog(profile);
    if (dialog.exec() != 1 || !dialog.UpdateCommand(profile)) return 0;
    m_selectedCommandId = profile->GetId();
    commandLineRun = 1;
    // The user has already confirmed the profile dialog above; this flag keeps StartClassification
    // from showing it a second time.
    m_startedFromCommandLine = 1;
    DoCheckUpdates();
    if (!StartGui(app)) return 0;
    // The zero timer fires once RunEventLoop below is turning, so the run starts with the window
    // already built.
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
    return RunEventLoop(app);
}

// Tries the text as an id first and then as a name: "12" finds the profile with id 12, or, if
// there is none, a profile named "12".
ZRK_ClsCommand* ZRK_ClsGui::FindProfileOfOption(const char* text)
{
    ZRK_ClsCommand* profile = nullptr;
    uint32_t id = 0;
    if (ParseProfileId(text, &id) && userConfig.GetCommand(id, &profile) && profile) return profile;
    if (userConfig.GetCommand(text, &profile) && profile) return profile;
    return nullptr;
}

int ZRK_ClsGui::StartExecute(QApplication* app, const char* text)
{
    ZRK_ClsCommand* profile = FindProfileOfOption(text);
    if (!profile) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "No profile is named or numbered - %s", text);
        WPQ_Prompter::Ask(this, QMessageBox::Warning, "Error", "Invalid Command Line", QMessageBox::Ok);
        return 0;
    }
    m_selectedCommandId = profile->GetId();
    ZRK_StrnCpy(m_selectedCommandName, profile->GetName(), sizeof m_selectedCommandName);
    DoCheckUpdates();
    if (!StartGui(app)) return 0;
    commandLineRun = 1;
    productConfig.SetCommandMode(1);
    // StartClassification skips the profile dialog while this is set, so the profile runs as
    // stored. DoProcess clears it afterwards, and later runs show the dialog again.
    m_startedFromCommandLine = 1;
    QTimer::singleShot(0, this, &ZRK_ClsGui::DoProcess);
    return RunEventLoop(app);
}

// Builds and shows the window. InitViews comes first because the later steps work on the widgets
// it creates; a 0 from here makes Run treat the whole start as failed.
int ZRK_ClsGui::StartGui(QApplication* app)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    if (!InitViews()) return 0;
    if (commandLine.IsFieldExists("update")) {
        char path[4096] = "";
        commandLine.GetTextField("update", path, sizeof path);
        RemoveUpdatePackage(path);
    }
    int maximized = 0;
    // The saved state is reported through maximized rather than applied here, since the window is
    // first shown a few lines below.
    SetupGeometry(app, &maximized);
    UpdateWindowTitle();
    InitLayout(userConfig.GetLayoutId());
    if (maximized)
        showMaximized();
    else
        show();
    AdjustColumns();
    m_controlPanel->FillPanel();
    m_timerId = StartTickTimer(100);
    if (m_timerId < 0) return 0;
    started = 1;
    report(ZRK_LEVEL_INFO, "%s Started ...", WPQ_GetProductName(productConfig.GetProductType()));
    return 1;
}

int ZRK_ClsGui::SaveWindowState()
{
    // ExportConfiguration calls this before it serialises userConfig, so the exported file carries
    // the layout now on screen.
    userConfig.SetLayoutId(GetLayout());
    SaveGeometry();
    return 1;
}

void ZRK_ClsGui::ShowFirstStartDialog()
{
    ZRK_FirstStartDlg dialog(this, &productConfig, &userConfig);
    dialog.AddOption("Process System Files");
    dialog.AddOption("Process Directory Links and Junctions");
    dialog.AddOption("Show Directory and File Scanning Errors");
    // The dialog's result is not looked at: the options are taken over and saved however it was
    // closed.
    dialog.exec();
    dialog.UpdateConfig();
    if (!userConfig.SaveConfig())
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot save the user configuration file");
}
