// Rights that match what a request can do, against the real vandras: a
// command whose action acts on files as the server's account (runs a
// program, moves, deletes, links) is set, copied, started, scheduled and run
// by a batch only with the right to manage the server; the server's folders
// are listed only with the right to edit command inputs, and within caps.
#include "VandrasTestKit.h"
#include "ZRK_Directory.h"
#include "ZRK_Error.h"
#include "config/ZRK_WpqUser.h"
#include "jobs/ZRK_BatchCommand.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "protocol/ZRK_VandraClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vandratest;

namespace
{

constexpr uint32_t kOperator = ZRK_PERMISSION_MODIFY_COMMANDS | ZRK_PERMISSION_CONTROL_COMMANDS |
                               ZRK_PERMISSION_ADD_PERIODIC_JOBS | ZRK_PERMISSION_MODIFY_PERIODIC_JOBS;

class CommandRights : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_tree = m_server.Base() + "/tree";
        m_mark = m_server.Base() + "/ran-as-the-server";
        MakeTree(m_tree, 10);
        ASSERT_TRUE(WriteServerConfig(m_server.Home(), [&](WPQ_Config&, ZRK_ClsConfigUser& user) {
            AddCommand(&user, "Classify", m_tree);
            m_runnerId = AddCommand(&user, "Runner", m_tree);
            ZRK_ClsCommand* runner = nullptr;
            user.GetCommandList()->GetCommand(m_runnerId, &runner);
            runner->SetProcessMode(ZRK_PROCESS_EXECUTE);
            runner->SetActionValue(("/usr/bin/touch " + m_mark).c_str());
            ZRK_WpqUser* added = nullptr;
            user.GetUserList()->AddUser("operator", "operator-pw-1", kOperator, &added);
            user.GetUserList()->AddUser("manager", "manager-pw-1", kOperator | ZRK_PERMISSION_MANAGE_SERVER, &added);
            user.GetUserList()->AddUser("nobits", "nobits-pw-1", 0, &added);
        }));
        ASSERT_TRUE(m_server.StartReady()) << m_server.Output();
        m_operator = LoginClient(m_server.Port(), "operator", "operator-pw-1");
        m_manager = LoginClient(m_server.Port(), "manager", "manager-pw-1");
        ASSERT_TRUE(m_operator && m_manager);
    }

    // The command object of name, its process mode set to mode.
    std::unique_ptr<ZRK_ConfigObj> CommandWithMode(const char* name, uint32_t mode)
    {
        ZRK_ConfigObj* object = nullptr;
        if (!m_manager->ZRK_VandraClient::GetCommandObj(name, &object)) return nullptr;
        std::unique_ptr<ZRK_ConfigObj> owned(object);
        ZRK_ClsCommand command;
        if (!command.Deserialize(object)) return nullptr;
        command.SetProcessMode(mode);
        command.SetActionValue(("/bin/sh -c 'id > " + m_mark + "'").c_str());
        auto result = std::make_unique<ZRK_ConfigObj>("CommandObj");
        command.Serialize(result.get());
        return result;
    }

    VandrasServer m_server;
    std::string m_tree, m_mark;
    uint32_t m_runnerId = 0;
    std::unique_ptr<ZRK_VandraInterface> m_operator, m_manager;
};

} // namespace

TEST_F(CommandRights, ActionsAsTheServersAccountNeedTheRightToManageTheServer)
{
    ZRK_VandraClient* op = m_operator.get();
    // Every action that acts on files is refused to the operator; classifying is not.
    for (uint32_t mode : {ZRK_PROCESS_EXECUTE, ZRK_PROCESS_DELETE, ZRK_PROCESS_MOVE, ZRK_PROCESS_LINK,
                          ZRK_PROCESS_MOVE_AND_LINK, ZRK_PROCESS_COPY, ZRK_PROCESS_ZIP_MOVE}) {
        auto object = CommandWithMode("Classify", mode);
        ASSERT_TRUE(object);
        EXPECT_EQ(op->SetCommandObj("Classify", object.get()), 0) << mode;
    }
    EXPECT_EQ(op->SetCommandObj("Classify", CommandWithMode("Classify", ZRK_PROCESS_CLASSIFY).get()), 1);
    uint32_t taskId = 0;
    EXPECT_EQ(op->StartCommand("Runner", 0, 0, &taskId), 0);
    EXPECT_EQ(op->CopyCommand("Runner", "Runner 2"), 0);
    ZRK_PeriodicJob job("Nightly");
    job.SetEnabled(0);
    job.AddCommand(m_runnerId);
    ZRK_ConfigObj jobObject("PeriodicJob");
    job.Serialize(&jobObject);
    EXPECT_EQ(op->AddPeriodicJobObj("Nightly", &jobObject), 0);
    ZRK_BatchCommand batch;
    batch.SetCommandName("Batch");
    batch.AddCommand(m_runnerId, "Runner");
    ZRK_ConfigObj batchObject("BatchCommand");
    batch.Serialize(&batchObject);
    EXPECT_EQ(op->AddBatchCommandObj("Batch", &batchObject), 0);
    EXPECT_TRUE(m_server.OutputHas("the action EXECUTE of the command Runner acts as the server's account"));
    EXPECT_EQ(op->StartCommand("Classify", 0, 0, &taskId), 1);

    // Whoever may manage the server may do all of it.
    ZRK_VandraClient* manager = m_manager.get();
    EXPECT_EQ(manager->SetCommandObj("Classify", CommandWithMode("Classify", ZRK_PROCESS_EXECUTE).get()), 1);
    EXPECT_EQ(manager->CopyCommand("Runner", "Runner 2"), 1);
    EXPECT_EQ(manager->AddPeriodicJobObj("Nightly", &jobObject), 1);
    EXPECT_EQ(manager->AddBatchCommandObj("Batch", &batchObject), 1);
    ZRK_ConfigObj* tasks = nullptr;
    EXPECT_EQ(op->StartBatchCommand("Batch", &tasks), 0) << "a batch runs its command too";
    delete tasks;
    EXPECT_EQ(manager->StartCommand("Runner", 0, 0, &taskId), 1);
}

TEST_F(CommandRights, TheServersFoldersAreListedWithTheRightToEditInputsAndWithinCaps)
{
    auto nobits = LoginClient(m_server.Port(), "nobits", "nobits-pw-1");
    ASSERT_TRUE(nobits);
    uint32_t status = 0;
    ZRK_ConfigObj* listing = nullptr;
    EXPECT_EQ(nobits->ZRK_VandraClient::GetDirectory(m_tree.c_str(), "*", 4, 0, 1, &status, &listing), 0);
    EXPECT_EQ(listing, nullptr);

    // The right to edit inputs lists folders; files only for who manages the server.
    struct Case {
        ZRK_VandraClient* client;
        uint32_t files;
    } cases[] = {{m_operator.get(), 0}, {m_manager.get(), 10}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.client->GetDirectory(m_tree.c_str(), "*", 4, 1, 1, &status, &listing), 1);
        std::unique_ptr<ZRK_ConfigObj> owned(listing);
        EXPECT_EQ(status, 1u);
        ZRK_Directory directory;
        ASSERT_TRUE(directory.Deserialize(listing));
        EXPECT_EQ(directory.GetDirList()->count, 1u);
        uint32_t files = 0;
        if (ZRK_Directory* d0 = directory.GetDirList()->first->subDir) files = d0->GetFileList()->count;
        EXPECT_EQ(files, c.files);
    }
    // A listing too deep is refused with its reason, not walked.
    ASSERT_EQ(m_manager->GetDirectory("/", "*", 0, 60, 0, &status, &listing), 1);
    delete listing;
    EXPECT_EQ(status, uint32_t(ZRK_ERR_TOO_DEEP));
}
