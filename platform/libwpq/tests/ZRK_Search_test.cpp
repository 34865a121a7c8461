// Search commands, their actions and trend, and search reports.
#include "ZRK_SearchCommand.h"
#include "ZRK_SearchReport.h"

#include <gtest/gtest.h>

TEST(SearchCommand, PerformanceFlagsAndReadiness)
{
    ZRK_SearchCommand command;
    struct {
        uint32_t mode, fileDelay, blockDelay;
    } modes[] = {{0, 0, 0}, {1, 5, 1}, {2, 50, 20}, {9, 0, 0}};
    // Mode 9 is not one of the known modes: it is stored as given, but it gets no delays, like
    // mode 0.
    for (auto m : modes) {
        command.SetPerfMode(m.mode);
        EXPECT_EQ(command.GetPerfMode(), m.mode);
        EXPECT_EQ(command.GetFileDelay(), m.fileDelay) << m.mode;
        EXPECT_EQ(command.GetBlockDelay(), m.blockDelay) << m.mode;
    }
    command.SetSearchFlags(0x6);
    // The getters return the masked bit and not 0 or 1: 0x6 is 0x2 for user names plus 0x4 for the
    // matching rule, and 0x8 is still clear.
    EXPECT_EQ(command.GetShowUserNames(), 0x2);
    EXPECT_EQ(command.GetShowMatchingRule(), 0x4);
    EXPECT_EQ(command.GetShowMatchingData(), 0);
    command.AddSearchFlags(0x8);
    EXPECT_EQ(command.GetShowMatchingData(), 0x8);

    EXPECT_FALSE(command.IsReadyForStart());
    EXPECT_TRUE(command.AddInputDir("/srv"));
    EXPECT_FALSE(command.IsReadyForStart()) << "inputs but no rule";
    // A second command shows the other half of the condition. Readiness needs an input and a rule,
    // and neither is enough alone.
    ZRK_SearchCommand ruleOnly;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(ruleOnly.GetSearchRules()->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_FALSE(ruleOnly.IsReadyForStart()) << "a rule but no input";
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_SIZE, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_TRUE(command.IsReadyForStart());

    // 5000 characters is longer than PATH_MAX on Linux, which is 4096.
    std::string longPath(5000, 'p');
    EXPECT_TRUE(command.SetSaveReportFile("/reports/a.qzr"));
    EXPECT_FALSE(command.SetSaveReportFile(longPath.c_str()));
    EXPECT_STREQ(command.GetSaveReportFile(), "/reports/a.qzr") << "a refused path leaves the old one";
}

TEST(SearchCommand, ActionsTriggersAndDeepCopies)
{
    // Allocated on the heap so that it can be destroyed while its copy is still in use.
    ZRK_SearchCommand* command = new ZRK_SearchCommand();
    struct {
        int enable;
        uint32_t trigger;
    } actions[] = {{1, 10}, {1, 5}, {0, 20}};
    for (auto a : actions) {
        // The action dies at the end of each pass, so the list has to keep a copy of it.
        ZRK_SearchAction action;
        action.SetEnable(a.enable);
        action.SetActionTrigger(a.trigger);
        action.SetActionType(8);
        ASSERT_TRUE(command->GetActionList()->AddAction(action, nullptr));
    }
    // An action counts when it is enabled and its trigger lies above the given number. For 6 that
    // is the action with 10; the one with 5 is too low and the one with 20 is disabled. For 0 both
    // enabled actions count.
    EXPECT_EQ(command->GetActionList()->GetTriggeredActionCount(6), 1u);
    EXPECT_EQ(command->GetActionList()->GetTriggeredActionCount(0), 2u);
    ZRK_SearchAction* found = nullptr;
    // Indexes start at 0 in the order of adding, so 1 is the action with trigger 5, and 7 is past
    // the end.
    ASSERT_TRUE(command->GetActionList()->GetAction(1, &found));
    EXPECT_EQ(found->GetActionTrigger(), 5u);
    EXPECT_STREQ(found->GetActionTypeName(), "COMMAND");
    found->SetActionType(13);
    EXPECT_STREQ(found->GetActionTypeName(), "INV");
    EXPECT_FALSE(command->GetActionList()->GetAction(7, &found));

    ASSERT_TRUE(command->GetSpaceTrend()->AddValue(1, 100));
    ASSERT_TRUE(command->GetSpaceTrend()->AddValue(2, 200));
    command->AddInputDir("/data");

    // A copy owns its own actions, trend records and inputs.
    ZRK_SearchCommand copy(*command);
    // Deleting the source first means that a copy which shared a list with it would now read freed
    // memory.
    delete command;
    EXPECT_EQ(copy.GetActionList()->GetTriggeredActionCount(0), 2u);
    ASSERT_NE(copy.GetSpaceTrend()->GetLastValue(), nullptr);
    EXPECT_EQ(copy.GetSpaceTrend()->GetLastValue()->value, 200u);
    EXPECT_EQ(copy.GetInputs()->Count(), 1u);
}

TEST(SearchReport, TypePersistenceAndResults)
{
    ZRK_SearchReport report;
    EXPECT_EQ(report.GetType(), 208u);
    EXPECT_FALSE(report.IsPersistent());
    // A search report becomes persistent by being marked as loaded; a new one is not.
    report.SetLoaded(1);
    EXPECT_TRUE(report.IsPersistent());
    report.AddTotalFiles();
    // 6 << 30 needs more than 32 bits, so a narrower sum would lose the upper part.
    report.AddTotalSpace(uint64_t(6) << 30);
    // Both calls add a result file and its size, 10 + 20 = 30, but only the one with the flag 1
    // adds to the directory count.
    report.AddResult(10, 1);
    report.AddResult(20, 0);
    EXPECT_EQ(report.GetResultFiles(), 2u);
    EXPECT_EQ(report.GetResultDirs(), 1u);
    EXPECT_EQ(report.GetResultSpace(), 30u);
    EXPECT_EQ(report.GetTotalSpace(), uint64_t(6) << 30);
    EXPECT_EQ(report.GetFilePool(), nullptr);
    // UseFilePool creates the pool on first need, while GetFilePool just returns what is there,
    // null before that.
    ASSERT_NE(report.UseFilePool(), nullptr);
    EXPECT_NE(report.GetFilePool()->AddResult(40), nullptr);
    // The pool holds 1 result and not 3: the two AddResult calls on the report changed its totals
    // without storing an entry.
    EXPECT_EQ(report.GetFilePool()->GetResultCount(), 1u);
}
