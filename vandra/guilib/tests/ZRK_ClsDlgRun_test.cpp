// A classification defined in the classification dialog and run as the
// desktop program runs it (the engine on the dialog's command) counts the
// same folders, files and bytes as `vandra -classify` on the same tree.
#include "GuiEngineKit.h"
#include "VdrgTestKit.h"
#include "ZRK_ProcessStatus.h"
#include "engine/ZRK_ClsManager.h"
#include "widgets/ZRK_InputsWidget.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>

#include <string>

using namespace vdrgtest;

namespace
{

// ClassifyWithTheTool fills these by position, so the order dirs, files, space has to match the
// order of its value() calls.
struct Totals {
    uint64_t dirs = 0, files = 0, space = 0;
};

// The totals that `vandra -classify -dir folder` prints.
Totals ClassifyWithTheTool(const std::string& folder, const std::string& home)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable goes into a copy of the system environment, so the tool gets a home of its own
    // while the test process keeps its settings.
    environment.insert("VANDRA_HOME", QString::fromStdString(home));
    tool.setProcessEnvironment(environment);
    tool.start(QString(getenv("VANDRA_BINARY_DIR")) + "/bin/vandra",
               {"-classify", "-dir", QString::fromStdString(folder)});
    // Output and exit code are read after this wait of up to 60000 ms; on a timeout the
    // expectation fails but the function goes on.
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    // The pattern needs a line break before the label and after the digits, so "\nTotalFiles :
    // 8\n" gives 8. A label that is not found fails the test and yields 0, because the empty
    // capture does not convert.
    auto value = [&](const char* name) {
        QRegularExpressionMatch m = QRegularExpression(QString("\\n%1\\s*: (\\d+)\\n").arg(name)).match(out);
        EXPECT_TRUE(m.hasMatch()) << name << " in " << out.toStdString();
        return m.captured(1).toULongLong();
    };
    return Totals{value("TotalDirs"), value("TotalFiles"), value("TotalSpace")};
}

} // namespace

TEST(ClsDialogConcurrency, ARunOfTheDialogsCommandCountsAsTheTool)
{
    // Eight files, one of them empty. The named folders are docs, docs/old, music, photos and
    // photos/2024; with the root of the tree they make the 6 expected at the end.
    const std::string tree = guitest::MakeFiles("cls-run", {{"docs/a.pdf", 1200},
                                                            {"docs/b.odt", 3400},
                                                            {"docs/old/c.txt", 10},
                                                            {"music/d.ogg", 90000},
                                                            {"music/e.flac", 120000},
                                                            {"photos/2024/f.jpg", 5000},
                                                            {"photos/2024/g.png", 7000},
                                                            {"h", 0}});
    Configs c;
    ZRK_ClsCommand command(&c.user);
    command.SetName("Classify cls-run");
    ZRK_ClsDlg dialog(nullptr, &c.config, &c.user, &c.options, &command, 0);
    dialog.FillDialog(&command);
    // ExecWith returns once the dialog has closed, so the input and the click happen in the
    // callback. The input comes first because the dialog refuses an empty list.
    ASSERT_EQ(guitest::ExecWith(&dialog,
                                [&](QDialog*) {
                                    dialog.GetInputsWidget()->AddInput(0, QString::fromStdString(tree));
                                    dialog.GetMainButton()->click();
                                }),
              QDialog::Accepted);
    // The dialog's choices have to be in the command before the manager's Init is given it below.
    ASSERT_TRUE(dialog.UpdateCommand(&command));

    ZRK_ClsManager manager(&c.config, &c.user, &c.options);
    ASSERT_TRUE(manager.Init(&command) && manager.StartProcess());
    ASSERT_TRUE(guitest::WaitFor([&] { return manager.GetProcessStatus() != ZRK_STATUS_RUNNING; }, 60000));
    manager.StopProcess(0);
    // StopProcess has already been called on the ended run, so this also checks that it leaves the
    // completed status in place.
    EXPECT_EQ(manager.GetProcessStatus(), uint32_t(ZRK_STATUS_COMPLETED));
    const Totals tool = ClassifyWithTheTool(tree, c.dir / "tool-home");
    EXPECT_EQ(manager.GetTotalDirs(), tool.dirs);
    EXPECT_EQ(manager.GetTotalFiles(), tool.files);
    EXPECT_EQ(manager.GetTotalSpace(), tool.space);
    // Fixed numbers as well: two runs that both counted nothing would still agree with each other.
    EXPECT_EQ(tool.files, 8u);
    EXPECT_EQ(tool.dirs, 6u);
}
