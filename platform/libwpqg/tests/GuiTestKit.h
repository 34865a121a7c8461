#pragma once
// What every GUI test shares: one QApplication on Qt's offscreen platform,
// a failure for every Qt warning, screenshots into the build folder, and
// helpers that drive modal dialogs.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Prompter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace guitest
{

// The dialog's standard button which (nullptr when it has none).
inline QPushButton* Button(QDialog* d, QDialogButtonBox::StandardButton which)
{
    return d->findChild<QDialogButtonBox*>()->button(which);
}

inline QPushButton* Ok(QDialog* d)
{
    return Button(d, QDialogButtonBox::Ok);
}

// The child T of parent whose text, as drawn (without its mnemonic mark), is
// text; fails the test when there is none.
template <class T> T* Labelled(QWidget* parent, const QString& text)
{
    for (T* w : parent->findChildren<T*>())
        if (WPQ_Mnemonics::Plain(w->text()) == text) return w;
    ADD_FAILURE() << "no " << text.toStdString();
    return nullptr;
}

// An empty folder <VANDRA_HOME>/scratch/<name>, made anew for the test.
std::string ScratchFolder(const std::string& name);

// Saves widget->grab() as <build>/screenshots/<name><WPQG_SHOT_SUFFIX>.png and
// returns the file's path. Fails the test when it cannot be written, and for
// every fault the screen checks find in what it shows (ScreenCheck.h). Takes
// no picture in a ThreadSanitizer build (see there).
QString Shoot(QWidget* widget, const QString& name);

// How long a wait of the kit lasts unless a test says otherwise. Only a
// failing test waits this long: every wait ends as soon as what it waits for
// is there. A first show of a window under a sanitizer on a loaded machine
// can take seconds, so the ceiling is far above what a quiet machine needs.
constexpr int kPatienceMs = 30000;

// Runs action on the dialog once it shows (from the event loop that exec
// starts), then returns exec's result. Fails the test (and ends the dialog)
// when the dialog does not show within timeoutMs, or is still open timeoutMs
// after the action.
int ExecWith(QDialog* dialog, const std::function<void(QDialog*)>& action, int timeoutMs = kPatienceMs);

// Runs action with the window that opens next: the modal dialog or the
// popup menu that is on top once something inside the test's current action
// opens one (a button that runs a dialog's exec, a menu's exec). Fails the
// test and closes that window when it does not show within timeoutMs.
void WhenOpened(const std::function<void(QWidget*)>& action, int timeoutMs = kPatienceMs);

// Types text into widget one character at a time, as a keyboard would
// (any character, also those QTest::keyClicks cannot send).
void TypeText(QWidget* widget, const QString& text);

// Processes events until done() is true or timeoutMs passed; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs = kPatienceMs);

// Stands in for the desktop's opener ($VANDRA_OPENER) while it lives: every
// file or address the program opens is written, with the opener's other
// arguments, one a line, into a file of dir; the previous opener comes back
// at the end.
class OpenerRecorder
{
  public:
    explicit OpenerRecorder(const std::string& dir);
    ~OpenerRecorder();
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;
    // The lines of the next opening (waits up to 5 s; "" when none came);
    // it is then forgotten, so the next call waits for the next one.
    std::string Next();
    // true when nothing was opened since the last Next.
    bool Nothing() const;

  private:
    std::string m_out;
    std::string m_previous;
    bool m_had;
};

// Answers every message box with answer and keeps the prompts while it lives.
class PromptRecorder
{
  public:
    explicit PromptRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;
    // The texts asked so far.
    QStringList Texts() const;
    std::vector<WPQ_Prompt> prompts;
    QMessageBox::StandardButton answer;

  private:
    WPQ_Prompter::Answerer m_previous;
};

// Answers every file chooser with path (and keeps what was asked) while it lives.
class PathAnswer
{
  public:
    explicit PathAnswer(const QString& path);
    ~PathAnswer();
    PathAnswer(const PathAnswer&) = delete;
    PathAnswer& operator=(const PathAnswer&) = delete;
    std::vector<WPQ_PathPrompt> prompts;
    QString path;

  private:
    WPQ_Prompter::PathAnswerer m_previous;
};

} // namespace guitest
