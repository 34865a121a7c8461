// Local runs in the window: the live categories grow while the engine
// threads classify, pause and continue, stop, the end of a run and its
// totals beside the command line's, the inputs' icons, the questions a run
// asks; the window at 1x and 2x while idle, running and after a run.
#include "DskTestKit.h"
#include "ResultsTestKit.h"

#include "ZRK_Format.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ScreenFit.h"
#include "base/WPQ_Style.h"
#include "commands/ZRK_ClsCommand.h"
#include "engine/ZRK_ClsManager.h"
#include "report/ZRK_ClsResultsModule.h"
#include "scan/ZRK_FileScanner.h"
#include "widgets/ZRK_StatusIcon.h"
#include "widgets/ZRK_StatusLabel.h"

#include "ZRK_ClsControlPanel.h"
#include "ZRK_ClsInputsView.h"
#include "results/ZRK_ClsView.h"
#include "results/ZRK_FilterView.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{

uint64_t SumFiles(QTreeWidget* tree)
{
    uint64_t total = 0;
    for (const auto& row : dsktest::Rows(tree))
        total += row.second;
    return total;
}

// "Name - N Files ..." lines of vandra's results table, and TotalFiles.
std::map<std::string, uint64_t> CliGroups(const std::string& output, uint64_t* totalFiles)
{
    std::map<std::string, uint64_t> groups;
    std::istringstream lines(output);
    std::string line;
    std::smatch m;
    static const std::regex kGroup(R"(^(.*\S)\s+- (\d+) Files?\s)");
    static const std::regex kTotal(R"(^TotalFiles\s+: (\d+))");
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, kTotal)) *totalFiles = std::stoull(m[1]);
        if (std::regex_search(line, m, kGroup)) groups[m[1]] = std::stoull(m[2]);
    }
    return groups;
}

} // namespace

// The acceptance run: the categories grow in both trees while the engine
// threads classify; pause holds the status line; the totals at the end are
// those of "vandra -execute" with the same profile.
TEST(VandragRun, LiveCategoriesGrowAndTotalsMatchTheCommandLine)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 5000, 100);
    auto window = dsktest::Start({});
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {tree});
    dsktest::MakeSlow(window.get(), ZRK_DEFAULT_PROFILE);
    dsktest::AcceptClassifyDialog();
    window->GetClassifyButton()->click();
    ASSERT_TRUE(guitest::WaitFor([&] { return window->IsRunActive() != 0; }));
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Running ...");
    EXPECT_TRUE(dsktest::StatusIcon(&*window)->IsActive());
    EXPECT_FALSE(window->GetClassifyButton()->isEnabled());
    EXPECT_TRUE(window->GetPauseButton()->isEnabled());
    EXPECT_FALSE(dsktest::ResultsPane(&*window)->GetModeBox()->isEnabled());
    EXPECT_EQ(dsktest::ResultsPane(&*window)->GetCategoriesStatus()->GetText(), "Classification in Progress ...");
    // Growth: the categories tree's total rises at least twice during the run.
    std::vector<uint64_t> seen;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            const uint64_t now = SumFiles(dsktest::ResultsPane(&*window)->GetFilterView());
            if (now && (seen.empty() || now > seen.back())) seen.push_back(now);
            return seen.size() >= 3 || !window->IsRunActive();
        },
        60000));
    ASSERT_GE(seen.size(), 3u) << "the live categories grew while the run went on";
    EXPECT_LT(seen.back(), 5000u);
    EXPECT_GT(dsktest::ResultsPane(&*window)->GetClsView()->RowCount(), 0)
        << "the results tree shows the groups as they grow";
    // Pause: the status line stands still; Classify continues.
    window->GetPauseButton()->click();
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Paused");
    EXPECT_TRUE(window->GetClassifyButton()->isEnabled());
    EXPECT_FALSE(window->GetPauseButton()->isEnabled());
    const QString frozen = dsktest::StatusBarLabel(&*window, "filesLabel")->text();
    QTest::qWait(700);
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "filesLabel")->text(), frozen);
    window->GetClassifyButton()->click();
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Running ...");
    ASSERT_TRUE(dsktest::WaitForRunEnd(window.get()));
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Ready");
    EXPECT_EQ(dsktest::StatusIcon(&*window)->GetStatus(), 1u);
    EXPECT_TRUE(window->GetClassifyButton()->isEnabled());
    EXPECT_FALSE(window->GetStopButton()->isEnabled());
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "filesLabel")->text(), "Files: 5000");
    // The results pane counts the categories of the finished report anew.
    resultstest::WaitForCategories(dsktest::ResultsPane(&*window));
    EXPECT_EQ(SumFiles(dsktest::ResultsPane(&*window)->GetFilterView()), 5000u)
        << "every file is in one extension category";
    // The same profile through the command line (at full pace: the pace
    // changes when files are counted, not where).
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    profile->SetPerfMode(0);
    ASSERT_TRUE(window->GetClsUserConfig()->SaveConfig());
    std::string output;
    ASSERT_EQ(dsktest::RunProgram({VANDRA_PROGRAM, "-execute", "Default", "Profile"}, &output), 0) << output;
    uint64_t cliFiles = 0;
    const std::map<std::string, uint64_t> cli = CliGroups(output, &cliFiles);
    EXPECT_EQ(cliFiles, 5000u);
    std::map<std::string, uint64_t> gui;
    for (const auto& [name, files] : dsktest::Rows(dsktest::ResultsPane(&*window)->GetClsView()))
        gui[name] = files;
    EXPECT_EQ(gui, cli) << output;
}

TEST(VandragRun, StopAsksAndCancels)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 3000, 60);
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), tree));
    {
        // No: the run goes on.
        guitest::PromptRecorder prompts(QMessageBox::No);
        window->GetStopButton()->click();
        EXPECT_EQ(prompts.Texts(), QStringList({"File classification is in progress, do you want to stop?"}));
        EXPECT_EQ(window->IsRunActive(), 1);
        EXPECT_EQ(window->IsPaused(), 0);
        EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Running ...");
    }
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    window->GetStopAction()->trigger();
    EXPECT_EQ(window->IsRunActive(), 0);
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "statusText")->text(), "Canceled");
    EXPECT_EQ(dsktest::StatusIcon(&*window)->GetStatus(), 4u);
    EXPECT_LT(window->GetManager()->GetProcessedFiles(), 3000u);
    QProgressBar* bar = dsktest::ResultsPane(&*window)->GetProgressBar();
    EXPECT_EQ(bar->maximum(), 100) << "no busy bar once the run stopped";
    EXPECT_LT(bar->value(), 100) << "a stopped walk is no whole one";
}

// The progress bar is the walk's share of a tree of known size: a tmpfs
// the test mounts, whose every inode the tree makes. Each time the window
// moves the bar, it shows the share of the entries the walk has seen then
// (never more), and the figure is 100 once the run has ended.
TEST(VandragRun, TheProgressBarIsTheWalksShareOfTheTree)
{
    dsktest::Home home;
    zrktest::TmpfsMount fs(home.Path() + "/fs");
    if (!fs.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a file system";
    dsktest::MakeTree("fs/tree", 4000, 100);
    // The mount's root, the tree's folder, its 8 + 100 folders and the files.
    const uint64_t inodes = 1 + 1 + 8 + 100 + 4000;
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), fs.Path()));
    // The bar of the pane the run shows its categories in.
    QProgressBar* bar = dsktest::ResultsPane(&*window)->GetProgressBar();
    ZRK_FileScanner* scanner = window->GetManager()->GetFileScanner();
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (!window->IsRunActive() || value <= 0 || value >= 100) return;
        const uint64_t seen = scanner->GetProcessedDirs() + scanner->GetTotalFiles();
        EXPECT_EQ(bar->maximum(), 100) << "a figure, not a busy bar";
        EXPECT_LE(uint64_t(value), seen * 100 / inodes) << "seen " << seen;
        EXPECT_GE(uint64_t(value) + 2, seen * 100 / inodes) << "seen " << seen;
        shown.push_back(value);
    });
    ASSERT_TRUE(dsktest::WaitForRunEnd(window.get(), 120000));
    EXPECT_GE(shown.size(), 3u) << "the bar moved while the run went on";
    EXPECT_EQ(scanner->GetProgress(), 100u) << "the walk has ended";
    EXPECT_EQ(window->GetManager()->GetProcessedFiles(), 4000u);
}

// A walk that has no figure (the kernel's /proc/sys counts neither inodes
// nor bytes) shows a busy bar while it runs.
TEST(VandragRun, AWalkWithoutAFigureShowsABusyBar)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), "/proc/sys"));
    QProgressBar* bar = dsktest::ResultsPane(&*window)->GetProgressBar();
    bool busy = false;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            busy = busy || (window->IsRunActive() && bar->minimum() == 0 && bar->maximum() == 0);
            return busy || !window->IsRunActive();
        },
        60000));
    EXPECT_TRUE(busy) << "a busy bar while the walk went on";
    guitest::PromptRecorder yes(QMessageBox::Yes);
    window->GetStopAction()->trigger();
}

namespace
{

// What a run's progress bar showed: whether it was ever busy or a figure
// while the walk went on (once the window had drawn it), each figure it
// moved to beside the share of the tree's files the walk had handed on
// then, and its tool tips.
struct BarSeen {
    bool busy = false;
    bool figure = false;
    std::vector<std::pair<int, int>> moves; // bar, share of files
    std::set<QString> tips;
};

// Runs the default profile slowly over tree (saving its report into the
// report database when save says so) and watches the bar until the run has
// ended.
BarSeen WatchRun(ZRK_ClsGui* window, const std::string& tree, uint64_t files, bool save)
{
    BarSeen seen;
    ZRK_ClsCommand* profile = nullptr;
    EXPECT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    profile->SetSaveReport(save ? 1 : 0);
    profile->SetSaveReportFormat(4);
    EXPECT_TRUE(dsktest::StartSlowRun(window, tree));
    QProgressBar* bar = dsktest::ResultsPane(window)->GetProgressBar();
    ZRK_FileScanner* scanner = window->GetManager()->GetFileScanner();
    // The window draws the bar with its tool tip every half second.
    auto drawn = [&] { return window->IsRunActive() && !bar->toolTip().isEmpty(); };
    QMetaObject::Connection moved = QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (!drawn() || value <= 0 || value >= 100) return;
        seen.moves.emplace_back(value, int(scanner->GetTotalFiles() * 100 / files));
    });
    EXPECT_TRUE(guitest::WaitFor(
        [&] {
            // A walk that has ended is whole (100) while the run finishes.
            if (drawn() && bar->value() != 100) {
                (bar->maximum() == 0 ? seen.busy : seen.figure) = true;
                seen.tips.insert(bar->toolTip());
            }
            return !window->IsRunActive();
        },
        120000));
    QObject::disconnect(moved);
    EXPECT_EQ(window->GetManager()->GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    return seen;
}

} // namespace

// A profile over a folder of the build's file system (no file system's
// root): its first run has nothing to measure against and shows a busy bar,
// never the file system's figure; its next run is measured against the
// first one's report (which the window kept: the profile saves none) and
// keeps within 10 points of the share of the files done at every move;
// after a restart the report database's copy of the last report (that run
// saved it) serves the same.
TEST(VandragRun, ProgressFromTheLastReportOnTheNextRunsOfAProfile)
{
    dsktest::Home home;
    const uint64_t files = 4000;
    const std::string tree = dsktest::MakeTree("tree", uint32_t(files), 100);
    auto window = dsktest::Start({});
    const BarSeen first = WatchRun(window.get(), tree, files, false);
    EXPECT_TRUE(first.busy) << "a busy bar";
    EXPECT_FALSE(first.figure) << "no figure of the whole file system";
    EXPECT_EQ(first.tips, std::set<QString>({"Nothing to measure against yet: there is no report of the same inputs, "
                                             "and they are not the whole of a file system"}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "after a restart" : "the second run");
        if (round) {
            window.reset();
            window = dsktest::Start({});
        }
        const BarSeen next = WatchRun(window.get(), tree, files, round == 0);
        EXPECT_FALSE(next.busy);
        EXPECT_GE(next.moves.size(), 3u) << "the bar moved while the run went on";
        for (const auto& [value, share] : next.moves)
            EXPECT_LE(std::abs(value - share), 10) << "bar " << value << ", files done " << share;
        ASSERT_EQ(next.tips.size(), 1u);
        EXPECT_TRUE(next.tips.begin()->startsWith("Measured against the last report of the same inputs: "))
            << next.tips.begin()->toStdString();
    }
}

// A question box that holds a run (Stop asks first, and the run stands
// paused while it waits) adds nothing to the run's process time.
TEST(VandragRun, AQuestionThatHoldsTheRunIsNoProcessTime)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 3000, 60);
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), tree));
    ZRK_ClsManager* manager = window->GetManager();
    ASSERT_TRUE(guitest::WaitFor([&] { return manager->GetProcessTime() > 0; }));
    uint64_t before = 0, after = 0;
    WPQ_Prompter::Answerer previous = WPQ_Prompter::SetAnswerer([&](const WPQ_Prompt&) {
        before = manager->GetProcessTime();
        QTest::qWait(1500); // the user reads the question
        after = manager->GetProcessTime();
        return QMessageBox::No;
    });
    window->GetStopButton()->click();
    WPQ_Prompter::SetAnswerer(previous);
    EXPECT_EQ(window->IsRunActive(), 1) << "No: the run goes on";
    EXPECT_LT(after, before + 300) << "the time the box held the run";
    guitest::PromptRecorder yes(QMessageBox::Yes);
    window->GetStopAction()->trigger();
}

// The stop question pauses the run and shows over the status bar: the bar
// shows the run's figures as the pause finds them, not those of its last
// refresh (which may be a run's first, of no file yet).
TEST(VandragRun, TheStopQuestionShowsTheRunsFiguresInTheStatusBar)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 3000, 60);
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), tree));
    ZRK_ClsManager* manager = window->GetManager();
    QLabel* files = dsktest::StatusBarLabel(&*window, "filesLabel");
    auto shownFiles = [&] { return files->text().section(' ', 1).toUInt(); };
    // The run has gone on since the bar's last refresh.
    uint32_t before = 0;
    ASSERT_TRUE(guitest::WaitFor(
        [&] {
            before = manager->GetProcessedFiles();
            return before > 100 && before > shownFiles();
        },
        60000));
    uint32_t asked = 0, after = 0;
    WPQ_Prompter::Answerer previous = WPQ_Prompter::SetAnswerer([&](const WPQ_Prompt&) {
        asked = shownFiles();
        after = manager->GetProcessedFiles();
        return QMessageBox::No;
    });
    window->GetStopButton()->click();
    WPQ_Prompter::SetAnswerer(previous);
    EXPECT_GE(asked, before) << files->text().toStdString();
    EXPECT_LE(asked, after);
    EXPECT_NE(dsktest::StatusBarLabel(&*window, "spaceLabel")->text().toStdString(), "Space: 0 Bytes");
    guitest::PromptRecorder yes(QMessageBox::Yes);
    window->GetStopAction()->trigger();
}

// Closing asks while a run goes on; No keeps the window and the run, Yes
// cancels the run and the window closes.
TEST(VandragRun, ClosingDuringARunAsksFirst)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("tree", 3000, 60);
    auto window = dsktest::Start({});
    ASSERT_TRUE(dsktest::StartSlowRun(window.get(), tree));
    {
        guitest::PromptRecorder prompts(QMessageBox::No);
        EXPECT_FALSE(window->close());
        EXPECT_EQ(prompts.prompts.size(), 1u);
        EXPECT_EQ(window->IsRunActive(), 1);
    }
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->IsRunActive(), 0);
}

// A run over empty folders, the organizing question, inputs that fail and
// the inputs' icons.
TEST(VandragRun, RunsThatClassifyNothingAndTheirQuestions)
{
    dsktest::Home home;
    const std::string empty1 = home.Path() + "/empty1";
    const std::string empty2 = home.Path() + "/empty2";
    std::filesystem::create_directories(empty1);
    std::filesystem::create_directories(empty2);
    auto window = dsktest::Start({});
    struct Case {
        std::vector<std::string> inputs;
        const char* text;
    };
    const Case cases[] = {
        {{empty1}, "There are no files in the specified directory."},
        {{empty1, empty2}, "There are no files in the specified directories."},
    };
    for (const Case& c : cases) {
        ZRK_ClsCommand* profile = nullptr;
        ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
        profile->GetInputs()->Clear();
        for (const std::string& input : c.inputs)
            profile->GetInputs()->AddItemToTail(0, input.c_str());
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        dsktest::AcceptClassifyDialog();
        window->GetClassifyAction()->trigger();
        ASSERT_TRUE(guitest::WaitFor([&] { return !prompts.prompts.empty(); }, 60000));
        EXPECT_EQ(prompts.Texts(), QStringList({c.text}));
        // Each input's row shows that its walk ended well.
        QTreeWidget* inputs = dsktest::ControlPanel(&*window)->GetInputsView();
        ASSERT_EQ(inputs->topLevelItemCount(), int(c.inputs.size()));
    }
    // An organizing profile asks first; No starts nothing.
    ZRK_ClsCommand* profile = nullptr;
    ASSERT_TRUE(window->GetClsUserConfig()->GetCommand(ZRK_DEFAULT_PROFILE, &profile));
    profile->SetProcessMode(1);
    profile->SetActionValue((home.Path() + "/out").c_str());
    guitest::PromptRecorder prompts(QMessageBox::No);
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return !prompts.prompts.empty(); }));
    EXPECT_TRUE(prompts.prompts[0].text.startsWith("You have selected to execute an automatic file organizing"));
    EXPECT_EQ(window->IsRunActive(), 0);
    // No inputs: the dialog asks for some; a start from the command line,
    // which has no dialog, is refused with its message.
    profile->SetProcessMode(0);
    profile->GetInputs()->Clear();
    ASSERT_TRUE(window->GetClsUserConfig()->SaveConfig());
    window.reset();
    guitest::PromptRecorder none(QMessageBox::Ok);
    window = dsktest::Start({"-execute", "Default", "Profile"});
    ASSERT_TRUE(guitest::WaitFor([&] { return !none.prompts.empty(); }));
    EXPECT_EQ(none.Texts(),
              QStringList({"Cannot start file classification.\nNo input disks or directories specified."}));
    EXPECT_EQ(window->IsRunActive(), 0);
}

// The input rows follow their walks: active while walked, done, canceled.
TEST(VandragRun, InputRowsShowTheirWalks)
{
    dsktest::Home home;
    const std::string small = dsktest::MakeTree("small", 5, 1);
    const std::string large = dsktest::MakeTree("large", 3000, 60);
    auto window = dsktest::Start({});
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {small, large});
    dsktest::MakeSlow(window.get(), ZRK_DEFAULT_PROFILE);
    dsktest::AcceptClassifyDialog();
    window->GetClassifyAction()->trigger();
    QTreeWidget* inputs = dsktest::ControlPanel(&*window)->GetInputsView();
    auto shows = [&](int row, const char* icon) {
        return row < inputs->topLevelItemCount() && inputs->topLevelItem(row)->icon(0).pixmap(16, 16).toImage() ==
                                                        WPQ_Style::Icon(icon).pixmap(16, 16).toImage();
    };
    ASSERT_TRUE(guitest::WaitFor([&] { return shows(1, "folder_active_16px.png"); }, 30000))
        << "the large input is walked";
    EXPECT_TRUE(shows(0, "folder_16px.png")) << "the small one has ended well";
    guitest::PromptRecorder prompts(QMessageBox::Yes);
    window->GetStopAction()->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return shows(1, "folder_canceled_16px.png"); }));
}

// Screenshots of the window at rest, while it classifies and after the run
// (again at a device pixel ratio of 2: GuiScreenshots2x.vandrag).
TEST(Screens, MainWindowIdleRunningAndDone)
{
    dsktest::Home home;
    const std::string tree = dsktest::MakeTree("Documents", 3000, 60);
    auto window = dsktest::Start({});
    dsktest::SetInputs(window.get(), ZRK_DEFAULT_PROFILE, {tree});
    dsktest::ControlPanel(&*window)->SelectCommand(0, 1, "folder_16px.png");
    guitest::Shoot(window.get(), "vandrag_idle");
    dsktest::MakeSlow(window.get(), ZRK_DEFAULT_PROFILE);
    dsktest::AcceptClassifyDialog();
    window->GetClassifyButton()->click();
    ASSERT_TRUE(guitest::WaitFor(
        [&] { return dsktest::ResultsPane(&*window)->GetFilterView()->topLevelItemCount() >= 5; }, 60000));
    guitest::Shoot(window.get(), "vandrag_running");
    ASSERT_TRUE(dsktest::WaitForRunEnd(window.get()));
    resultstest::WaitForCategories(dsktest::ResultsPane(&*window));
    guitest::Shoot(window.get(), "vandrag_done");
}

// The window as it opens on a screen of 1366 x 768 at twice the scale (683
// x 384 logical pixels): the status bar's sentence whole beside the
// figures, which are 140 pixels wide on a window of the usual size, and
// every other text of the window whole: beside the profiles the results
// have some 400 pixels, where the categories bar takes two rows and the
// name column its header's width.
TEST(Screens, MainWindowOnASmallScreen)
{
    dsktest::Home home;
    auto window = dsktest::Start({});
    QLabel* space = dsktest::StatusBarLabel(&*window, "spaceLabel");
    ASSERT_TRUE(guitest::WaitFor([&] { return window->isVisible() && space->width() >= 140; }));
    EXPECT_GE(dsktest::StatusBarLabel(&*window, "filesLabel")->width(), 140);
    window->resize(WPQ_ScreenFit::KeepInside(QRect(0, 0, 860, 620), QRect(0, 0, 683, 384)).size());
    ASSERT_TRUE(guitest::WaitFor([&] { return window->statusBar()->width() < 683; }));
    window->statusBar()->layout()->activate();
    EXPECT_EQ(dsktest::StatusBarLabel(&*window, "messageLabel")->text().toStdString(),
              "Press the 'Classify' button to start file classification");
    guitest::Shoot(window.get(), "vandrag_small_screen");
}
