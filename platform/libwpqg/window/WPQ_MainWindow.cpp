/*
 * Carries the behaviour the main windows share: options, stored geometry, message hand-over, help
 * pages and the update check. Reports may arrive on any thread; there they are only logged,
 * counted and announced by one queued DeliverMessages, which reads the log on the GUI thread. An
 * update check lives from DoCheckUpdates until CollectUpdateCheck, called from a timer, finds it
 * ended; updateInfo outlasts the manager, so ShowUpdateInfo can read it afterwards. SaveGeometry
 * and SetupGeometry pass the window's place through the configuration as one line of text.
 */
#include "window/WPQ_MainWindow.h"

#include "ZRK_Error.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_Report.h"
#include "ZRK_Shell.h"
#include "base/WPQ_Paths.h"
#include "base/WPQ_ProductVersion.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ScreenFit.h"
#include "base/WPQ_Style.h"
#include "base/WPQ_WindowPolicy.h"
#include "config/WPQ_ConfigUser.h"
#include "engine/WPQ_Product.h"
#include "update/WPQ_UpdateManager.h"
#include "update/WPQ_UpdatePackage.h"
#include "window/WPQ_GuiReportSink.h"
#include "window/WPQ_MessageConsole.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

#include <cstring>
#include <string>

namespace
{

// The limit for one option's joined value, in bytes of UTF-8; a value of exactly this length still
// passes.
constexpr size_t kMaxOptionValue = 1039;

bool IsWebAddress(const char* text)
{
    return text && (strncmp(text, "https://", 8) == 0 || strncmp(text, "http://", 7) == 0);
}

} // namespace

WPQ_MainWindow::WPQ_MainWindow(WPQ_ConfigUser* userConfig) : QMainWindow(nullptr), m_userConfig(userConfig)
{
    // Made in the body, when the log and the atomics the callback uses are all constructed, since
    // another thread may report as soon as the sink is installed. The sink writes to the log
    // before it runs the callback, so the hand-over posted here finds the message.
    m_sink = std::make_unique<WPQ_GuiReportSink>(&m_messageLog, [this](uint32_t level) {
        if (level >= ZRK_LEVEL_WARNING) messageCount.fetch_add(1);
        // One queued hand-over at a time: the GUI thread reads every message
        // that arrived until it runs.
        if (!m_handOverPending.exchange(true)) QMetaObject::invokeMethod(this, "DeliverMessages", Qt::QueuedConnection);
    });
    m_sink->Install();
    WPQ_WindowPolicy::Install();
}

WPQ_MainWindow::~WPQ_MainWindow()
{
    // First: no report may reach this window while it goes.
    m_sink->Uninstall();
    // The manager was given the addresses of productConfig and updateInfo, so it is stopped and
    // deleted here, while both members still exist.
    if (updateManager) {
        updateManager->StopAll();
        delete updateManager;
        updateManager = nullptr;
    }
}

int WPQ_MainWindow::ParseCommandLine(int argc, char** argv)
{
    if (argc < 2 || !argv) return 1;
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // The option that plain words are added to. "-src a b -src c" leaves one field src with the
    // value "a b c": the second "-src" finds the field again, and "c" continues its value. Each
    // word with a leading dash begins an option, so "-5" is an option named 5 and not a value.
    ZRK_Field* current = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i] ? argv[i] : "";
        if (word[0] == '-') {
            const char* name = word + 1;
            if (!commandLine.GetFieldByName(name, &current)) {
                commandLine.AddField(name, "", 0);
                // The second lookup sets current to the new field and also proves that it was
                // added.
                if (!commandLine.GetFieldByName(name, &current)) {
                    report(ZRK_LEVEL_ERROR, "Internal error 1123.\n");
                    return 0;
                }
            }
            continue;
        }
        if (!current) return 0;
        std::string value = current->GetValue() ? current->GetValue() : "";
        value = value.empty() ? std::string(word) : value + " " + word;
        // The value itself is never reported: it may be a password.
        if (value.size() > kMaxOptionValue) {
            report(ZRK_LEVEL_ERROR, "The value of the option -%s is longer than %zu characters.", current->GetName(),
                   kMaxOptionValue);
            return 0;
        }
        // Reached only within the limit, so an option that grows too long keeps the words taken
        // before the failing one.
        current->SetValue(value.c_str());
    }
    return 1;
}

// Each arg call fills the lowest marker left, so the order of the calls is the order in which
// ParseGeometry reads the numbers back. A maximized window at 100,80 of 880 x 620 at 150 percent
// that fills no side gives "100 80 880 620 1 150 0".
QString WPQ_MainWindow::FormatGeometry(const QRect& normal, int maximized, int scale, int filled)
{
    return QString("%1 %2 %3 %4 %5 %6 %7")
        .arg(normal.x())
        .arg(normal.y())
        .arg(normal.width())
        .arg(normal.height())
        .arg(maximized ? 1 : 0)
        .arg(scale)
        .arg(filled);
}

int WPQ_MainWindow::ParseGeometry(const char* text, QRect* normal, int* maximized, int* scale, int* filled)
{
    if (!text || !*text) return 0;
    QStringList parts = QString::fromUtf8(text).split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 5 && parts.size() != 7) return 0;
    // Starts at zero for the five-number form: "10 20 800 600 1" leaves scale and filled 0, and
    // SetupGeometry takes scale 0 as the present scale.
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < int(parts.size()); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok) return 0;
    }
    // A negative x or y is accepted, because a screen can lie left of or above the primary one.
    // The outputs are written only after this last check, so a refused text leaves the caller's
    // values alone.
    if (values[2] <= 0 || values[3] <= 0 || values[5] < 0) return 0;
    if (normal) *normal = QRect(values[0], values[1], values[2], values[3]);
    if (maximized) *maximized = values[4] ? 1 : 0;
    if (scale) *scale = values[5];
    if (filled) *filled = values[6] & (WPQ_ScreenFit::kFillsWidth | WPQ_ScreenFit::kFillsHeight);
    return 1;
}

int WPQ_MainWindow::SetupGeometry(QApplication* app, int* maximized)
{
    if (maximized) *maximized = 0;
    if (m_userConfig && m_userConfig->GetMaxLogMessage() > 0)
        m_messageLog.SetMaxDebugMessage(m_userConfig->GetMaxLogMessage());
    QRect stored;
    int wasMaximized = 0, storedScale = 0, filled = 0;
    bool have =
        m_userConfig && ParseGeometry(m_userConfig->GetGuiGeometry(), &stored, &wasMaximized, &storedScale, &filled);
    // The middle of the window picks the screen, so a window across two screens returns to the one
    // that held its centre. A centre on no present screen gives null, and the primary screen is
    // used.
    QScreen* screen = have ? QGuiApplication::screenAt(stored.center()) : nullptr;
    if (!screen) screen = app ? app->primaryScreen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // A screen that is gone, smaller or of another scale now: the window,
    // its frame and title bar with it, stays whole and reachable on the
    // screen there is. The stored place is the frame's.
    // A first start opens wide enough for the whole tool bar where the
    // screen has room, so that no button hides behind the tool bar's
    // extension arrow before the user ever sized the window.
    const QSize first = this->size().expandedTo(QSize(qMin(sizeHint().width(), area.width()), 0));
    // A geometry of before the scale was stored counts as of this scale.
    const bool sameScale = storedScale == 0 || storedScale == WPQ_ScreenFit::ScalePercent(screen);
    const QSize size = (have ? WPQ_ScreenFit::RestoredSize(stored.size(), filled, sameScale, first, area) : first)
                           .expandedTo(minimumSize());
    // The size leaves out the title bar, so the window goes up by half of kFrameTop to centre it
    // with its frame. In an area 1920 wide from 0, a width of 880 gives x = 959 - 440 = 519.
    const QPoint centred = area.center() - QPoint(size.width() / 2, size.height() / 2 + WPQ_ScreenFit::kFrameTop / 2);
    const QRect place = WPQ_ScreenFit::KeepInside(QRect(have ? stored.topLeft() : centred, size), area);
    // resize counts the contents and move the frame, the same split that SaveGeometry stores;
    // mixing them up would shift the window by its frame at each start.
    resize(place.size());
    move(place.topLeft());
    // The window is not maximized here; the caller gets the flag and has to act on it.
    if (maximized) *maximized = have ? wasMaximized : 0;
    return have ? 1 : 0;
}

int WPQ_MainWindow::SaveGeometry()
{
    if (!m_userConfig) return 0;
    int maximizedNow = isMaximized() ? 1 : 0;
    // The place of the frame (where move puts it back), the size of the
    // contents.
    const QPoint frame = geometry().topLeft() - frameGeometry().topLeft();
    // While maximized, geometry() covers the screen, and storing it would lose the size to return
    // to.
    QRect normal = maximizedNow && normalGeometry().isValid() ? normalGeometry() : geometry();
    // Takes the frame's thickness off the position and keeps the size: contents at 108,130 inside
    // a frame 8 wide at the left and 30 high at the top are stored as 100,100.
    normal.moveTopLeft(normal.topLeft() - frame);
    // The scale and how the window lay on its screen, for a start at
    // another scale.
    const int filled = WPQ_ScreenFit::FilledSides(normal.size(), WPQ_ScreenFit::AvailableArea(this));
    m_userConfig->SetGuiGeometry(
        FormatGeometry(normal, maximizedNow, WPQ_ScreenFit::ScalePercent(screen()), filled).toUtf8().constData());
    return 1;
}

int WPQ_MainWindow::UpdateWindowTitle()
{
    const char* vendor = productConfig.GetOemProductName();
    setWindowTitle(QString::fromUtf8(vendor && *vendor ? vendor : WPQ_GetProductName(productConfig.GetProductType())));
    return 1;
}

int WPQ_MainWindow::AddHelpMenu()
{
    // Static because m_made keeps pointers to the entries its actions were made from; they must
    // stay valid after this returns.
    static const WPQ_Action kHelp[] = {
        WPQ_Action::Entry("View Online Help ...", "help_16px.png", &WPQ_MainWindow::OnlineHelp),
        WPQ_Action::Entry("View Release Notes ...", nullptr, &WPQ_MainWindow::ReleaseNotes),
        WPQ_Action::Entry("View Product Web Page ...", "web_16px.png", &WPQ_MainWindow::ProductWebPage),
        WPQ_Action::Separator(),
        WPQ_Action::Entry("View Message Console ...", "error_log_16px.png", &WPQ_MainWindow::ViewMessageConsole),
    };
    AddMenu("Help", kHelp);
    return 1;
}

int WPQ_MainWindow::InitNotificationStack()
{
    if (cornerStack) return 1;
    cornerStack = new QStackedWidget(menuBar());
    // QStackedWidget shows the first page added, so the corner stays blank until
    // ShowUpdateNotification selects the button's page.
    cornerStack->addWidget(new QWidget(cornerStack));
    updateButton = new QToolButton(cornerStack);
    updateButton->setText(" - Update - ");
    updateButton->setStyleSheet(WPQ_Style::kUpdateButton);
    updateButton->hide();
    connect(updateButton, &QToolButton::clicked, this, &WPQ_MainWindow::ShowUpdateInfo);
    cornerStack->addWidget(updateButton);
    menuBar()->setCornerWidget(cornerStack, Qt::TopRightCorner);
    return 1;
}

int WPQ_MainWindow::ShowUpdateNotification()
{
    if (!cornerStack || !updateButton) return 0;
    cornerStack->setCurrentWidget(updateButton);
    updateButton->show();
    return 1;
}

int WPQ_MainWindow::DoCheckUpdates()
{
    // The earlier check was given updateInfo to fill, so it has to end before the record is reset
    // below.
    if (updateManager) {
        updateManager->StopAll();
        delete updateManager;
        updateManager = nullptr;
    }
    auto* manager = new WPQ_UpdateManager(&productConfig, m_userConfig);
    // On this failure updateManager stays null and updateInfo still holds the result of the check
    // before.
    if (!ZRK_IsCreated(manager)) {
        delete manager;
        return 0;
    }
    updateInfo = WPQ_Update();
    updateInfo.SetRemoteFileName(productConfig.GetUpdateResourceName());
    // Stored before the start, so that a check that does not start is still owned and
    // CollectUpdateCheck or the destructor frees it.
    updateManager = manager;
    return manager->GetUpdateEx(&updateInfo);
}

int WPQ_MainWindow::OpenConsoleOnNewMessages()
{
    // Read once, so a warning that arrives while the console opens stays above shownMessageCount
    // and counts at the next tick. Under consoleHold the shown count is not moved, so messages
    // held back open the console once the hold is lifted.
    const uint32_t messages = messageCount.load();
    if (messages <= shownMessageCount || consoleHold) return 0;
    ViewMessageConsole();
    shownMessageCount = messages;
    return 1;
}

int WPQ_MainWindow::StartTickTimer(int ms)
{
    const int id = startTimer(ms);
    if (id == 0) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot start update timer");
        return -1;
    }
    timerRunning = 1;
    return id;
}

int WPQ_MainWindow::CollectUpdateCheck()
{
    if (!updateManager || updateManager->GetProcessStatus() == ZRK_STATUS_RUNNING) return 0;
    // A check that ended in another way gives no notification, but it is released below and
    // reported as ended all the same.
    if (updateManager->GetProcessStatus() == ZRK_STATUS_COMPLETED &&
        updateInfo.GetAbsVersion() > ZRK_GetAbsVersion(WPQ_GetProductVersion()))
        ShowUpdateNotification();
    updateManager->StopAll();
    delete updateManager;
    updateManager = nullptr;
    return 1;
}

int WPQ_MainWindow::SetStatusString(uint32_t kind, const char* text)
{
    uint32_t level = kind == 5                             ? ZRK_LEVEL_ERROR
                     : kind == 2 || kind == 6 || kind == 7 ? ZRK_LEVEL_WARNING
                                                           : ZRK_LEVEL_INFO;
    // The sentence is passed as an argument, not as the format, so "50% done" prints as it is. It
    // travels through the report sink, so the warning and error kinds also raise messageCount and
    // can open the console.
    ZRK_GetReportFunction(__FILE__, __LINE__)(level, "%s", text ? text : "");
    return 1;
}

QString WPQ_MainWindow::StartFolder()
{
    char folder[4096] = "";
    if (!ZRK_GetUserDir(folder, sizeof folder)) ZRK_GetSystemDisk(folder, sizeof folder);
    return QString::fromUtf8(folder);
}

int WPQ_MainWindow::PlayNotificationSound(uint32_t)
{
    return 1;
}

int WPQ_MainWindow::ErrorCallback(uint32_t, const char*)
{
    return 1;
}

void WPQ_MainWindow::DeliverMessages()
{
    // Cleared before reading: a message that comes meanwhile posts anew.
    m_handOverPending.store(false);
    ZRK_ConfigObj news("Messages");
    if (m_messageLog.Serialize(&news, 0xFFFFFFFF, m_deliveredId)) {
        for (ZRK_Field* field = news.GetFieldList()->GetHead(); field; field = field->GetNext()) {
            ZRK_ConfigObj* message = field->AsConfigObj();
            uint32_t id = 0, level = 0;
            if (!message || !message->GetField("Id", &id) || !message->GetField("Level", &level)) continue;
            // Moved on before the level test, so that information messages count as delivered too
            // and the next call does not go through them again.
            m_deliveredId = id;
            if (level < ZRK_LEVEL_WARNING) continue;
            char text[1024] = "";
            message->GetField("Text", text, sizeof text);
            ErrorCallback(level, text);
        }
    }
    // A hidden console can wait, since ViewMessageConsole refreshes it before showing it.
    if (m_console && m_console->isVisible()) m_console->Refresh();
}

void WPQ_MainWindow::ViewMessageConsole()
{
    // Made at first use and kept. It gets the address of consoleHold, the flag that
    // OpenConsoleOnNewMessages tests.
    if (!m_console) m_console = new WPQ_MessageConsole(this, &m_messageLog, &consoleHold);
    m_console->Refresh();
    m_console->show();
    m_console->raise();
    m_console->activateWindow();
}

void WPQ_MainWindow::OpenHelp(const char* address, const char* installedFile, const char* missing)
{
    if (IsWebAddress(address)) {
        ZRK_ShellExecute(address, nullptr);
        return;
    }
    char help[ZRK_PATH_SIZE];
    // ProductWebPage passes no file and so goes straight from a missing address to the message.
    // For the others the file is looked for first, so that absent help gives a sentence instead of
    // a failed start.
    if (installedFile && WPQ_Paths::GetHelpDir(help, sizeof help)) {
        std::string path = std::string(help) + "/" + installedFile;
        if (ZRK_IsFileExists(path.c_str())) {
            ZRK_ShellExecute(path.c_str(), nullptr);
            return;
        }
    }
    WPQ_Prompter::Information(this, missing);
}

void WPQ_MainWindow::OnlineHelp()
{
    OpenHelp(productConfig.GetOnlineHelpUrl(), "index.html", "The help files are not installed.");
}

void WPQ_MainWindow::ReleaseNotes()
{
    OpenHelp(productConfig.GetReleaseNotesUrl(), "release-notes.html", "The release notes are not installed.");
}

void WPQ_MainWindow::ProductWebPage()
{
    OpenHelp(productConfig.GetProductUrl(), nullptr, "No product web page is configured.");
}

void WPQ_MainWindow::ShowUpdateInfo()
{
    if (updateInfo.GetAbsVersion() == 0) {
        WPQ_Prompter::Information(this, "No newer release is known.");
        return;
    }
    char text[1024];
    ZRK_Format(text, sizeof text,
               "%s %s is available (this is %s).\nInstall it from the package repository of your system.",
               WPQ_GetProductName(productConfig.GetProductType()), updateInfo.GetVersion(), WPQ_GetProductVersion());
    // The address comes from the update record, so it is offered to the desktop only when it is
    // http or https; otherwise the user gets the text without a question.
    if (!IsWebAddress(updateInfo.GetReleaseNotesUrl())) {
        WPQ_Prompter::Information(this, text);
        return;
    }
    std::string question = std::string(text) + "\n\nView the release notes?";
    if (WPQ_Prompter::Question(this, "Message", question.c_str()))
        ZRK_ShellExecute(updateInfo.GetReleaseNotesUrl(), nullptr);
}

int WPQ_MainWindow::RemoveUpdatePackage(const char* path)
{
    uint32_t err = 0;
    if (WPQ_UpdatePackage::Remove(path, &err)) {
        WPQ_Prompter::Information(this, "Update Package Successfully Installed");
        return 1;
    }
    const QString shown = QString::fromUtf8(path && *path ? path : "(none)");
    char folder[4096] = "";
    WPQ_UpdatePackage::GetFolder(folder, sizeof folder);
    // A path the program may not remove is answered with the folder it does accept, any other
    // failure with the error's own description. Both texts go into one arg call, which fills the
    // markers in a single pass: in chained calls a path containing "%2" would be taken for the
    // second marker.
    if (err == ZRK_ERR_UNSAFE_PATH || err == ZRK_ERR_INVALID_ARG)
        WPQ_Prompter::Critical(this,
                               QString("The update package %1 was not removed: the program removes only a package "
                                       "it downloaded into %2.")
                                   .arg(shown, QString::fromUtf8(folder)));
    else
        WPQ_Prompter::Critical(this,
                               QString("The update package %1 was not removed: %2").arg(shown, ZRK_GetErrorDescr(err)));
    return 0;
}
