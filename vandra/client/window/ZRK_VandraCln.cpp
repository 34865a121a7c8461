// The main window's life: start-up, configuration, the running copy,
// shut-down and the small actions of the window itself.
#include "window/ZRK_VandraCln.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "protocol/ZRK_VandraInterface.h"
#include "session/ZRK_ClnPollJob.h"
#include "session/ZRK_ClnSession.h"
#include "widgets/ZRK_ClientLogView.h"
#include "window/WPQ_SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <cstring>

ZRK_VandraCln::ZRK_VandraCln()
    : WPQ_MainWindow(&userConfig), userConfig(&productConfig, &commandLine),
      m_session(new ZRK_ClnSession(this, &commandLine))
{
    m_session->SetActions(this);
    connect(m_session, &ZRK_ClnSession::StateChanged, this, &ZRK_VandraCln::ShowSessionState);
    connect(m_session, &ZRK_ClnSession::Dropped, this, &ZRK_VandraCln::ClearServerViews);
    connect(m_session, &ZRK_ClnSession::Polled, this, &ZRK_VandraCln::ShowPoll);
    connect(m_session, &ZRK_ClnSession::Activity, this, &ZRK_VandraCln::StartPoll);
    setWindowIcon(WPQ_Style::Icon("vandrag_16px.png"));
    resize(880, 620);
    setMinimumSize(kLeastSize);
}

ZRK_VandraCln::~ZRK_VandraCln()
{
    if (timerId != -1) killTimer(timerId);
    // The session goes first, with its connection's thread: nothing it does
    // reaches the views any more.
    m_session->disconnect(this);
    delete m_session;
    m_session = nullptr;
    m_connectRunning = 0;
    StopUpdateCheck();
    if (configLoaded == 1) {
        SaveGeometry();
        userConfig.SaveConfig();
    }
}

int ZRK_VandraCln::Run(QApplication* app, int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    if (!LoadConfiguration()) return 0;
    if (!StartGui(app)) return 0;
    app->exec();
    return 1;
}

int ZRK_VandraCln::LoadConfiguration()
{
    char name[260] = "";
    if (!commandLine.GetTextField("conf_name", name, sizeof name) || !*name) ZRK_SetText(name, "vandrag");
    if (!productConfig.Init(name) || !productConfig.LoadConfig()) {
        WPQ_Prompter::Critical(this, "Unable to load product configuration.");
        return 0;
    }
    if (ActivateRunningInstance()) return 0;
    setWindowTitle("Vandra Client");
    if (!userConfig.Init(&productConfig, "_client")) {
        WPQ_Prompter::Critical(this, "Unable to load user configuration file.");
        return 0;
    }
    uint32_t err = 0;
    if (userConfig.LoadConfig(&productConfig, &err)) {
        configLoaded = 1;
        return 1;
    }
    // Only a damaged file is reset: one that cannot be read (permission,
    // I/O) may be whole, and the defaults would overwrite it.
    if (!ZRK_IsDamageError(err)) {
        WPQ_Prompter::Critical(this,
                               QString("Unable to load user configuration file.\n%1").arg(ZRK_GetErrorDescr(err)));
        return 0;
    }
    WPQ_Prompter::Warning(
        this, "User configuration file is corrupted.\nReseting the current user profile to the default configuration.");
    if (userConfig.Init(&productConfig, "_client") && userConfig.InitDefConfig(&productConfig) &&
        userConfig.SaveConfig()) {
        configLoaded = 1;
        return 1;
    }
    WPQ_Prompter::Critical(this, "Unable to reset user configuration file.");
    return 0;
}

int ZRK_VandraCln::ActivateRunningInstance()
{
    if (!m_instance) m_instance = new WPQ_SingleInstance("vandrac", this);
    if (m_instance->Claim()) return 1;
    connect(m_instance, &WPQ_SingleInstance::Activated, this, &ZRK_VandraCln::RestoreWindow);
    return 0;
}

int ZRK_VandraCln::StartGui(QApplication* app)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    int maximized = 0;
    SetupGeometry(app, &maximized);
    InitViews();
    if (commandLine.IsFieldExists("update")) {
        char path[4096] = "";
        commandLine.GetTextField("update", path, sizeof path);
        RemoveUpdatePackage(path);
    }
    InitLayout(userConfig.GetLayoutId());
    if (userConfig.GetAdvancedOption("Start Minimized")) showMinimized();
    if (maximized)
        showMaximized();
    else
        show();
    timerId = StartTickTimer(500);
    if (timerId < 0) return 0;
    if (commandLine.IsFieldExists("password"))
        report(ZRK_LEVEL_WARNING, "A password given with -password can be read by other users of this machine; set "
                                  "VANDRA_PASSWORD or type it in the connect dialog instead.");
    QTimer::singleShot(100, this, &ZRK_VandraCln::DefaultConnect);
    report(ZRK_LEVEL_INFO, "Vandra Client v%s Started ...", WPQ_GetProductVersion());
    return 1;
}

int ZRK_VandraCln::RestoreWindow()
{
    // A window that is only behind others keeps its state; a minimized one
    // comes back as it was before.
    if (isMinimized()) {
        if (oldWindowState & Qt::WindowMaximized)
            showMaximized();
        else
            showNormal();
    } else if (!isVisible()) {
        show();
    }
    raise();
    activateWindow();
    return 1;
}

void ZRK_VandraCln::changeEvent(QEvent* event)
{
    WPQ_MainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        oldWindowState = static_cast<QWindowStateChangeEvent*>(event)->oldState();
}

int ZRK_VandraCln::SaveGeometry()
{
    userConfig.SetLayoutId(GetLayout());
    WPQ_MainWindow::SaveGeometry();
    return 1;
}

void ZRK_VandraCln::Exit()
{
    close();
}

void ZRK_VandraCln::ClearServerDebugLog()
{
    if (m_session->CheckConnected(0))
        m_session->ServerRequest([](ZRK_VandraInterface* server) { return server->ClearDebugLog(); });
    lastDebugMessageId = 0xFFFFFFFF;
}

int ZRK_VandraCln::ShowEntryDialog(QWidget* parent, const char* title, const char* label, const char* defaultText,
                                   char* out, uint32_t size)
{
    return ZRK_EntryDlg::AskText(parent, title, label, defaultText, out, size);
}
