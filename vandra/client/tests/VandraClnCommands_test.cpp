// The window's command actions read back through the protocol: commands
// added, edited in the classification dialog, copied, renamed, moved,
// exported, imported and deleted are exactly the server's afterwards; the
// name checks refuse what they should; and an action whose second request
// the server refuses leaves no half-made command and says why.
#include "ClnTestKit.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_WpqUser.h"
#include "dialogs/ZRK_ClsDlg.h"
#include "dialogs/ZRK_EntryDlg.h"
#include "modules/ZRK_ClsModuleList.h"
#include "widgets/ZRK_InputsWidget.h"
#include "window/ZRK_ClsCmdView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

// Server users: one who may add and delete commands but not change them,
// one who may change them too but not give them an action on files.
constexpr const char* kAdder = "adder";
constexpr const char* kImporter = "importer";
constexpr const char* kUserPassword = "user-Secret-9";

class ClnCommandsTest : public ::testing::Test
{
  protected:
    void StartFor(const char* user)
    {
        m_server = clntest::StartServer([&](WPQ_Config&, ZRK_ClsConfigUser& config) {
            vandratest::AddCommand(&config, "Alpha", m_scratch.Path());
            ZRK_WpqUser* added = nullptr;
            config.GetUserList()->AddUser(kAdder, kUserPassword,
                                          ZRK_PERMISSION_ADD_COMMANDS | ZRK_PERMISSION_DELETE_COMMANDS, &added);
            config.GetUserList()->AddUser(
                kImporter, kUserPassword,
                ZRK_PERMISSION_ADD_COMMANDS | ZRK_PERMISSION_MODIFY_COMMANDS | ZRK_PERMISSION_DELETE_COMMANDS, &added);
        });
        if (user) {
            m_password = std::make_unique<clntest::EnvScope>("VANDRA_PASSWORD", kUserPassword);
            std::vector<std::string> args = clntest::TcpArgs(*m_server);
            args.back() = user;
            m_window = clntest::StartWindow(args);
        } else {
            m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
            m_window = clntest::StartWindow({});
        }
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
        ASSERT_TRUE(guitest::WaitFor([&] { return clntest::CommandView(&*m_window)->topLevelItemCount() == 2; }));
    }

    std::vector<std::string> Inputs(const char* name) { return clntest::InputsOf(*m_server, name); }

    void ExpectShownAsOnServer()
    {
        EXPECT_TRUE(guitest::WaitFor(
            [&] { return clntest::ShownCommands(m_window.get()) == clntest::ServerCommands(*m_server); }));
    }

    clntest::Scratch m_scratch;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<clntest::EnvScope> m_socket, m_password;
    std::unique_ptr<ZRK_VandraCln> m_window;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(ClnCommandsTest, CommandsChangedFromTheWindowAreTheServers)
{
    StartFor(nullptr);
    const std::string folder = m_scratch.Path() + "/in", other = m_scratch.Path() + "/more";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(other);
    const Names start = {"Default Profile", "Alpha"};
    ASSERT_EQ(clntest::ServerCommands(*m_server), start);

    // Add: a name, then the classification dialog saves the inputs.
    {
        guitest::PromptRecorder prompts;
        clntest::AnswerEntry("Beta");
        clntest::AnswerClassification({{0, QString::fromStdString(folder)}}, [](ZRK_ClsDlg* dialog) {
            EXPECT_EQ(dialog->GetPluginList()->currentText(), ZRK_ClsModuleList::kDefaultPlugin)
                << "a new command runs the default plug-in";
        });
        m_window->AddCommand();
        EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join("|").toStdString();
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Beta"}));
    EXPECT_EQ(Inputs("Beta"), Names({"0:" + folder}));
    ExpectShownAsOnServer();

    // Edit: the dialog shows the command; one more input is saved.
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Beta"}));
    guitest::WhenOpened([&](QWidget* w) {
        auto* dialog = clntest::As<ZRK_ClsDlg>(w);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->GetInputsWidget()->GetInputCount(), 1u);
        EXPECT_EQ(WPQ_Mnemonics::Plain(dialog->GetMainButton()->text()), "Save");
        dialog->GetInputsWidget()->AddInput(0, QString::fromStdString(other));
        dialog->GetMainButton()->click();
    });
    m_window->EditCommand();
    EXPECT_EQ(Inputs("Beta"), Names({"0:" + folder, "0:" + other}));

    // Copy and rename, each after the checks refuse what they must.
    {
        ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Beta"}));
        guitest::PromptRecorder prompts;
        // The same name, a taken one, one with a slash, then a good one: the
        // dialog comes back with the entry as left each time.
        const QStringList names = {"Beta", "Alpha", "a/b", "Gamma"};
        QStringList shown;
        QTimer feeder;
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            auto* entry = qobject_cast<ZRK_EntryDlg*>(QApplication::activeModalWidget());
            if (!entry || !entry->isVisible() || shown.size() >= names.size()) return;
            shown << entry->GetEntry(0)->text();
            entry->GetEntry(0)->setText(names[shown.size() - 1]);
            entry->accept();
        });
        feeder.start(10);
        m_window->CopyCommand();
        EXPECT_EQ(shown, QStringList({"Beta", "Beta", "Alpha", "a/b"}));
        EXPECT_EQ(prompts.Texts(),
                  QStringList({"The new command name is identical to the old one.\nEnter a different command name.",
                               "The specified command name already exists.\nEnter a unique command name.",
                               "The specified command name contains one\nor more special characters: "
                               "'\\/.:*?<>\"'.\n"}));
    }
    EXPECT_EQ(Inputs("Gamma"), Inputs("Beta"));
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Gamma"}));
    clntest::AnswerEntry("Delta");
    m_window->RenameCommand();
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Beta", "Delta"}));
    EXPECT_EQ(Inputs("Delta"), Names({"0:" + folder, "0:" + other}));

    // Move: only the current row's command moves, and stays selected.
    ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Delta", "Alpha"}));
    m_window->MoveCommandUp();
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Delta", "Beta"}));
    ASSERT_EQ(clntest::CommandView(&*m_window)->selectedItems().size(), 1);
    EXPECT_EQ(clntest::CommandView(&*m_window)->selectedItems()[0]->text(1), "Delta");
    m_window->MoveCommandDown();
    m_window->MoveCommandDown();
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Beta", "Delta"}));
    ExpectShownAsOnServer();

    // Export two commands into a folder.
    const std::string exports = m_scratch.Path() + "/exports";
    std::filesystem::create_directories(exports);
    {
        ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Beta", "Delta"}));
        guitest::PathAnswer path(QString::fromStdString(exports));
        guitest::PromptRecorder prompts;
        m_window->ExportCommand();
        EXPECT_EQ(prompts.Texts(), QStringList({"Export Successfully Completed"}));
    }
    ASSERT_TRUE(std::filesystem::exists(exports + "/Beta.xml"));
    ASSERT_TRUE(std::filesystem::exists(exports + "/Delta.xml"));

    // Delete both, then import them back: the same inputs again.
    const Names betaInputs = Inputs("Beta");
    {
        ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Beta", "Delta"}));
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        m_window->DeleteCommand();
        EXPECT_EQ(prompts.Texts(), QStringList({"Are you sure you want to delete 2 selected commands?"}));
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), start);
    ExpectShownAsOnServer();
    {
        // Alpha is there already: skipped; the two others come back.
        ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Alpha"}));
        guitest::PathAnswer path(QString::fromStdString(exports));
        guitest::PromptRecorder prompts;
        m_window->ExportCommand();
    }
    {
        guitest::PathAnswer path(
            QString::fromStdString(exports + "/Delta.xml\n" + exports + "/Alpha.xml\n" + exports + "/Beta.xml"));
        guitest::PromptRecorder prompts;
        m_window->ImportCommand();
        ASSERT_EQ(path.prompts.size(), 1u);
        EXPECT_EQ(path.prompts[0].kind, WPQ_PathKind::OpenFiles);
        EXPECT_EQ(prompts.Texts(), QStringList({"2 Commands Imported"}));
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Delta", "Beta"}));
    EXPECT_EQ(Inputs("Beta"), betaInputs);
    ExpectShownAsOnServer();
    {
        guitest::PathAnswer path(QString::fromStdString(exports + "/Beta.xml"));
        guitest::PromptRecorder prompts;
        m_window->ImportCommand();
        EXPECT_EQ(prompts.Texts(), QStringList({"0 Commands Imported"}));
    }
    // One command deleted: the question has no plural.
    {
        ASSERT_TRUE(clntest::SelectCommands(m_window.get(), {"Delta"}));
        guitest::PromptRecorder prompts(QMessageBox::Ok);
        m_window->DeleteCommand();
        EXPECT_EQ(prompts.Texts(), QStringList({"Are you sure you want to delete 1 selected command?"}));
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha", "Beta"}));
    // Without a selected current row the actions only say so.
    clntest::CommandView(&*m_window)->clearSelection();
    guitest::PromptRecorder prompts;
    m_window->EditCommand();
    m_window->DeleteCommand();
    m_window->MoveCommandUp();
    EXPECT_EQ(prompts.Texts(), QStringList({"Select a command to edit.", "Select one or more commands to delete.",
                                            "Select a command to move."}));
}

TEST_F(ClnCommandsTest, ARefusedSecondRequestLeavesNoHalfMadeCommand)
{
    // The user may add commands but not set them: the server takes the
    // command, then refuses its settings.
    StartFor(kAdder);
    const std::string folder = m_scratch.Path() + "/in";
    std::filesystem::create_directories(folder);
    {
        guitest::PromptRecorder prompts;
        clntest::AnswerEntry("Half");
        clntest::AnswerClassification({{0, QString::fromStdString(folder)}});
        m_window->AddCommand();
        ASSERT_EQ(prompts.Texts().size(), 1);
        const QString told = prompts.Texts()[0];
        EXPECT_EQ(prompts.prompts[0].title, "Error");
        EXPECT_TRUE(told.startsWith("The command \"Half\" was not added.")) << told.toStdString();
        EXPECT_TRUE(told.contains("The step that failed: saving the command's settings.")) << told.toStdString();
        EXPECT_TRUE(told.contains("access denied: this account may not ")) << told.toStdString();
        EXPECT_TRUE(told.contains("Undo: deleting the half-made command \"Half\" - done.")) << told.toStdString();
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha"}));
    ExpectShownAsOnServer();

    // An import stops at the first command the server does not take, and
    // takes back what it added.
    const std::string file = m_scratch.Path() + "/Imported.xml";
    {
        ZRK_ClsCommand command;
        ASSERT_TRUE(command.SetName("Imported"));
        command.AddInputDir(folder.c_str());
        ASSERT_TRUE(command.ExportXml(m_window->GetSession()->GetServerConfig(), file.c_str()));
    }
    {
        guitest::PathAnswer path(QString::fromStdString(file));
        guitest::PromptRecorder prompts;
        m_window->ImportCommand();
        ASSERT_EQ(prompts.Texts().size(), 1);
        const QString told = prompts.Texts()[0];
        EXPECT_TRUE(told.startsWith("No command was imported.")) << told.toStdString();
        EXPECT_TRUE(told.contains("saving the settings of the command \"Imported\"")) << told.toStdString();
        EXPECT_TRUE(told.contains("Undo: deleting the command \"Imported\" - done.")) << told.toStdString();
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha"}));

    // A file that is not a command changes nothing and says which file.
    const std::string bad = m_scratch.Path() + "/notes.xml";
    std::ofstream(bad) << "<notes>not a command</notes>\n";
    {
        guitest::PathAnswer path(QString::fromStdString(file + "\n" + bad));
        guitest::PromptRecorder prompts;
        m_window->ImportCommand();
        ASSERT_EQ(prompts.Texts().size(), 1);
        EXPECT_TRUE(prompts.Texts()[0].contains(QString::fromStdString("reading " + bad)))
            << prompts.Texts()[0].toStdString();
    }
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha"}));
}

TEST_F(ClnCommandsTest, AnImportThatFailsAtItsThirdCommandTakesBackTheFirstTwo)
{
    // The third command copies files: the server takes it only from a user
    // who may act as the server, which this one may not.
    StartFor(kImporter);
    const std::string folder = m_scratch.Path() + "/in";
    std::filesystem::create_directories(folder);
    QStringList files;
    for (const char* name : {"First", "Second", "Copier"}) {
        ZRK_ClsCommand command;
        ASSERT_TRUE(command.SetName(name));
        command.AddInputDir(folder.c_str());
        if (strcmp(name, "Copier") == 0) {
            command.SetProcessMode(ZRK_PROCESS_COPY);
            ASSERT_TRUE(command.SetActionValue((m_scratch.Path() + "/out").c_str()));
        }
        const std::string file = m_scratch.Path() + "/" + name + ".xml";
        ASSERT_TRUE(command.ExportXml(m_window->GetSession()->GetServerConfig(), file.c_str()));
        files << QString::fromStdString(file);
    }
    guitest::PathAnswer path(files.join('\n'));
    guitest::PromptRecorder prompts;
    m_window->ImportCommand();
    ASSERT_EQ(prompts.Texts().size(), 1);
    const QString told = prompts.Texts()[0];
    EXPECT_TRUE(told.startsWith("No command was imported.")) << told.toStdString();
    EXPECT_TRUE(told.contains("The step that failed: saving the settings of the command \"Copier\"."))
        << told.toStdString();
    EXPECT_TRUE(told.contains("Undo: deleting the command \"Copier\" - done.\nUndo: deleting the command \"Second\" - "
                              "done.\nUndo: deleting the command \"First\" - done."))
        << told.toStdString();
    EXPECT_EQ(clntest::ServerCommands(*m_server), Names({"Default Profile", "Alpha"}));
    ExpectShownAsOnServer();
}
