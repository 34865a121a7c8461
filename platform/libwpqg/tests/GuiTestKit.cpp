#include "GuiTestKit.h"
#include "ScreenCheck.h"
#include "base/WPQ_WindowPolicy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QtTest/QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// Debian's Qt is not built for ThreadSanitizer: it cannot see Qt's own
// locks, so Qt's work on its thread pool (painting, picture conversions)
// would be reported as races. Accesses made from uninstrumented libraries
// are left out; every access of our own code is still checked.
extern "C" const char* __tsan_default_options()
{
    return "ignore_noninstrumented_modules=1";
}
#endif

namespace
{

// A Qt warning is a test failure: it means a widget was misused. The
// exceptions are the offscreen platform's notes that it has no window
// manager to pass size hints to, to raise a window with or to give a popup
// menu the keyboard and mouse: they say nothing about our code.
void FailOnWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (message == "This plugin does not support propagateSizeHints()" ||
        message == "This plugin does not support raise()" ||
        message == "This plugin does not support grabbing the keyboard" ||
        message == "This plugin does not support grabbing the mouse")
        return;
    ADD_FAILURE() << "Qt message: " << message.toStdString();
}

class QtEnvironment : public testing::Environment
{
  public:
    void SetUp() override
    {
        // One screen of 1366 x 768 logical pixels, the smallest the programs
        // must be usable on; WPQG_DPR=2 makes it a high-density one.
        std::string home = getenv("VANDRA_HOME");
        const char* dpr = getenv("WPQG_DPR");
        int ratio = dpr && atoi(dpr) == 2 ? 2 : 1;
        // Tests run in parallel processes, each with a screen file of its
        // own: a file they shared was seen missing by a process that started
        // while others replaced it.
        m_screen = home + "/screen-" + std::to_string(ratio) + "." + std::to_string(getpid()) + ".json";
        FILE* json = fopen(m_screen.c_str(), "w");
        if (!json) {
            fprintf(stderr, "cannot write %s: %s\n", m_screen.c_str(), strerror(errno));
            abort();
        }
        fprintf(json,
                "{ \"screens\": [ { \"name\": \"S1\", \"x\": 0, \"y\": 0, \"width\": 1366, \"height\": 768, "
                "\"logicalDpi\": 96, \"logicalBpi\": 96, \"dpr\": %d } ] }\n",
                ratio);
        fclose(json);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + m_screen).c_str(), 0);
        // Qt wants a private runtime folder; give it one of the scratch home.
        std::string runtime = home + "/runtime";
        mkdir(runtime.c_str(), 0700);
        chmod(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
        static int argc = 1;
        static char name[] = "wpqg_tests";
        static char* argv[] = {name, nullptr};
        qInstallMessageHandler(FailOnWarning);
        m_app = new QApplication(argc, argv);
        // As the programs' main windows do, for the dialogs tested alone.
        WPQ_WindowPolicy::Install();
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
        unlink(m_screen.c_str());
    }

  private:
    QApplication* m_app = nullptr;
    std::string m_screen;
};

[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

namespace guitest
{

std::string ScratchFolder(const std::string& name)
{
    std::string dir = std::string(getenv("VANDRA_HOME")) + "/scratch/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

QString Shoot(QWidget* widget, const QString& name)
{
#if defined(__SANITIZE_THREAD__)
    // Qt converts and scales large pictures on its own thread pool, which
    // ThreadSanitizer cannot follow in Debian's uninstrumented Qt: under it
    // no picture is saved (the plain run takes them all). The widget is still
    // shown and painted, as tests read what painting computed.
    widget->ensurePolished();
    if (!widget->isVisible()) widget->show();
    QCoreApplication::processEvents();
    widget->repaint();
    return name;
#endif
    const char* build = getenv("VANDRA_BINARY_DIR");
    QString folder = QString(build ? build : ".") + "/screenshots";
    QDir().mkpath(folder);
    const char* suffix = getenv("WPQG_SHOT_SUFFIX");
    QString path = folder + "/" + name + (suffix ? suffix : "") + ".png";
    widget->ensurePolished();
    if (!widget->isVisible()) widget->show();
    QCoreApplication::processEvents();
    QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    // What a user would see wrong in the picture.
    for (const QString& fault : CutTexts(widget) + KeyboardFaults(widget) + ButtonRowFaults(widget))
        ADD_FAILURE() << name.toStdString() << ": " << fault.toStdString();
    return path;
}

int ExecWith(QDialog* dialog, const std::function<void(QDialog*)>& action, int timeoutMs)
{
    bool ran = false;
    QElapsedTimer clock, shownAt;
    clock.start();
    auto* poll = new QTimer(dialog);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, dialog, [&] {
        if (!ran) {
            // Shown is not yet focused: a loaded machine activates the window
            // (and gives its first field the focus) a few polls later.
            if (dialog->isVisible() && !shownAt.isValid()) shownAt.start();
            if (dialog->isVisible() && (dialog->isActiveWindow() || shownAt.elapsed() > 2000)) {
                ran = true;
                clock.restart();
                action(dialog);
            } else if (clock.elapsed() > timeoutMs) {
                poll->stop();
                ADD_FAILURE() << "the dialog did not show";
                dialog->done(QDialog::Rejected);
            }
        } else if (dialog->isVisible() && clock.elapsed() > timeoutMs) {
            // A test must never hang on a dialog that stayed open.
            poll->stop();
            ADD_FAILURE() << "the dialog did not close after the test's action";
            dialog->done(QDialog::Rejected);
        }
    });
    poll->start();
    int result = dialog->exec();
    delete poll;
    return result;
}

namespace
{
// The WhenOpened actions still waiting, oldest first. Each polls on a timer
// of its own, and two timers may tick in either order: without this the
// second of two actions asked for in a row (a name, then a dialog) could
// take the first window.
std::list<int>& WaitingActions()
{
    static std::list<int> waiting;
    return waiting;
}
} // namespace

void WhenOpened(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    static int lastId = 0;
    const int id = ++lastId;
    WaitingActions().push_back(id);
    QWidget* before =
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer();
    clock->start();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [=] {
        auto done = [=] {
            poll->stop();
            poll->deleteLater();
            delete clock;
            WaitingActions().remove(id);
        };
        QWidget* top =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (WaitingActions().front() == id && top && top != before && top->isVisible()) {
            done();
            action(top);
            // A test must never hang on a window that stayed open.
            QPointer<QWidget> opened(top);
            QTimer::singleShot(timeoutMs, qApp, [opened] {
                if (!opened || !opened->isVisible()) return;
                ADD_FAILURE() << "the window did not close after the test's action";
                if (auto* dialog = qobject_cast<QDialog*>(opened.data()))
                    dialog->reject();
                else
                    opened->close();
            });
        } else if (clock->elapsed() > timeoutMs) {
            done();
            ADD_FAILURE() << "no window opened";
        }
    });
    poll->start();
}

void TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return done();
}

PromptRecorder::PromptRecorder(QMessageBox::StandardButton answer) : answer(answer)
{
    m_previous = WPQ_Prompter::SetAnswerer([this](const WPQ_Prompt& prompt) {
        prompts.push_back(prompt);
        return this->answer;
    });
}

PromptRecorder::~PromptRecorder()
{
    WPQ_Prompter::SetAnswerer(m_previous);
}

QStringList PromptRecorder::Texts() const
{
    QStringList texts;
    for (const WPQ_Prompt& p : prompts)
        texts << p.text;
    return texts;
}

PathAnswer::PathAnswer(const QString& path) : path(path)
{
    m_previous = WPQ_Prompter::SetPathAnswerer([this](const WPQ_PathPrompt& prompt) {
        prompts.push_back(prompt);
        return this->path;
    });
}

PathAnswer::~PathAnswer()
{
    WPQ_Prompter::SetPathAnswerer(m_previous);
}

OpenerRecorder::OpenerRecorder(const std::string& dir) : m_out(dir + "/opened")
{
    const char* previous = getenv("VANDRA_OPENER");
    m_had = previous != nullptr;
    m_previous = previous ? previous : "";
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/opener";
    // Written whole, then renamed: a reader never sees half the lines.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << m_out << ".tmp' && mv '" << m_out
                          << ".tmp' '" << m_out << "'\n";
    chmod(script.c_str(), 0755);
    setenv("VANDRA_OPENER", script.c_str(), 1);
}

OpenerRecorder::~OpenerRecorder()
{
    if (m_had)
        setenv("VANDRA_OPENER", m_previous.c_str(), 1);
    else
        unsetenv("VANDRA_OPENER");
}

std::string OpenerRecorder::Next()
{
    std::string text;
    WaitFor([&] {
        std::ifstream in(m_out);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !text.empty();
    });
    std::filesystem::remove(m_out);
    return text;
}

bool OpenerRecorder::Nothing() const
{
    return !std::filesystem::exists(m_out);
}

} // namespace guitest
