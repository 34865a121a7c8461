/*
 * Tests the space monitors from a single condition up to the list that holds them. An action
 * decides from total and free bytes whether its condition is met, and from its trigger state
 * whether it fires; a monitor measures the volume of its path and hands the firing actions to its
 * caller; the list gives out ids, moves a status id on changes and takes monitors in as
 * ZRK_ConfigObj. The tests pass the time of a measurement in themselves, so minutes go by without
 * waiting. Error counts and triggers carry over from call to call, so the order of the steps
 * within a test matters.
 */
#include "WpqTestUtil.h"
#include "ZRK_Error.h"
#include "ZRK_ProcessStatus.h"
#include "jobs/ZRK_SpaceMonList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/statvfs.h>

namespace
{

constexpr uint64_t MINUTE = 60ULL * ZRK_TICKS_PER_SECOND;
constexpr uint64_t GB = 1ULL << 30;

std::string TestDir()
{
    return TestHome();
}

ZRK_SpaceMonAction Action(uint32_t type, uint32_t value, uint32_t units)
{
    ZRK_SpaceMonAction action;
    action.SetCondType(type);
    action.SetCondValue(value);
    action.SetCondUnits(units);
    return action;
}

TEST(SpaceMonTest, MeasuresTheVolumeOfARealPath)
{
    ZRK_SpaceMon monitor;
    std::string dir = TestDir();
    ASSERT_EQ(monitor.SetPath(dir.c_str()), 1);
    EXPECT_EQ(monitor.GetStatus(), ZRK_STATUS_IDLE);
    // A monitor without a measurement is due at once; after that, the time of the last one plus
    // the frequency decides.
    EXPECT_EQ(monitor.IsCheckDue(1000), 1);
    ASSERT_EQ(monitor.Measure(1000), 1);

    struct statvfs fs;
    ASSERT_EQ(statvfs(dir.c_str(), &fs), 0);
    // statvfs counts f_blocks in units of f_frsize; the cast makes the product 64 bits wide. Free
    // space can change between the two calls, so it is only checked against bounds.
    EXPECT_EQ(monitor.GetTotalDiskSpace(), static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize);
    EXPECT_GT(monitor.GetTotalDiskSpace(), 0u);
    EXPECT_LE(monitor.GetFreeDiskSpace(), monitor.GetTotalDiskSpace());
    EXPECT_GE(monitor.GetFreeSpacePercent(), 0.0);
    EXPECT_LE(monitor.GetFreeSpacePercent(), 100.0);
    EXPECT_EQ(monitor.GetStatus(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(monitor.GetRepStatus(), ZRK_REP_STATUS_READY);
    EXPECT_EQ(monitor.GetUpdateTime(), 1000u);
    monitor.SetFrequency(5);
    // The limit is inclusive: due exactly five minutes after tick 1000, and not one tick earlier.
    EXPECT_EQ(monitor.IsCheckDue(1000 + 5 * MINUTE - 1), 0);
    EXPECT_EQ(monitor.IsCheckDue(1000 + 5 * MINUTE), 1);
}

TEST(SpaceMonTest, FailedMeasurementsCountAndDisableTheMonitor)
{
    ZRK_SpaceMon monitor;
    monitor.SetPath((TestDir() + "/no/such/folder").c_str());
    monitor.SetMaxErrorCount(3);
    // The folder does not exist, so each round fails and adds one error. The third reaches the
    // maximum of 3 and switches the monitor off.
    for (uint32_t round = 1; round <= 3; ++round) {
        EXPECT_EQ(monitor.Measure(round), 0);
        EXPECT_EQ(monitor.GetErrorCount(), round);
        EXPECT_EQ(monitor.GetStatus(), ZRK_STATUS_FAILED);
        EXPECT_EQ(monitor.GetRepStatus(), ZRK_REP_STATUS_ERROR);
    }
    EXPECT_EQ(monitor.IsEnabled(), 0);
    // rfind with position 0 can only match at the start, so this compares the beginning and leaves
    // the rest of the text open.
    EXPECT_EQ(std::string(monitor.GetStatusString()).rfind("Disabled after 3 errors", 0), 0u)
        << monitor.GetStatusString();
    EXPECT_EQ(monitor.IsCheckDue(100 * MINUTE), 0);

    // Without auto disable it keeps counting; a good measurement resets the count.
    monitor.SetEnabled(1);
    monitor.SetAutoDisable(0);
    // Enabling the monitor did not reset the count: it goes from 3 to 4, past the maximum, and
    // with auto disable off the monitor stays on.
    EXPECT_EQ(monitor.Measure(4), 0);
    EXPECT_EQ(monitor.IsEnabled(), 1);
    EXPECT_EQ(monitor.GetErrorCount(), 4u);
    monitor.SetPath(TestDir().c_str());
    EXPECT_EQ(monitor.Measure(5), 1);
    EXPECT_EQ(monitor.GetErrorCount(), 0u);
}

TEST(SpaceMonTest, ConditionTable)
{
    const uint64_t total = 100 * GB, free = 8 * GB; // 8 % free, 92 GB used
    // Both comparisons are strict: 8 GB free is not below 8 GB, and 92 GB used is not above 92 GB.
    // Units 3 count in GB and units 2 in MB, so 8 GB is 8192 MB and a limit of 8193 is just met.
    // Units 9 and type 7 are not known, and such a condition is not met.
    struct {
        uint32_t type, value, units;
        int met;
    } rows[] = {
        {ZRK_SPACE_COND_FREE_BELOW, 10, 3, 1},         {ZRK_SPACE_COND_FREE_BELOW, 8, 3, 0},
        {ZRK_SPACE_COND_FREE_BELOW, 8193, 2, 1},       {ZRK_SPACE_COND_FREE_PERCENT_BELOW, 9, 0, 1},
        {ZRK_SPACE_COND_FREE_PERCENT_BELOW, 8, 0, 0},  {ZRK_SPACE_COND_USED_ABOVE, 91, 3, 1},
        {ZRK_SPACE_COND_USED_ABOVE, 92, 3, 0},         {ZRK_SPACE_COND_USED_ABOVE, 1, 4, 0},
        {ZRK_SPACE_COND_USED_PERCENT_ABOVE, 91, 0, 1}, {ZRK_SPACE_COND_USED_PERCENT_ABOVE, 92, 0, 0},
        {ZRK_SPACE_COND_FREE_BELOW, 10, 9, 0},         {7, 10, 0, 0},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.value) + "/" + std::to_string(row.units));
        EXPECT_EQ(Action(row.type, row.value, row.units).IsConditionMet(total, free), row.met);
    }
    // A total of 0 has no percentage; the answer is "not met" rather than the result of a division
    // by zero.
    EXPECT_EQ(Action(ZRK_SPACE_COND_FREE_PERCENT_BELOW, 50, 0).IsConditionMet(0, 0), 0);
}

TEST(SpaceMonTest, ActionsTriggerOnceOrRepeat)
{
    ZRK_SpaceMonAction once = Action(ZRK_SPACE_COND_FREE_PERCENT_BELOW, 10, 0);
    ZRK_SpaceMonAction repeat = once;
    repeat.SetRepeatAction(1);
    // 30 in units 1 is thirty minutes: fired at minute 1, this action may fire again at minute 31.
    repeat.SetRepeatTimeValue(30);
    repeat.SetRepeatTimeUnits(1);
    const uint64_t total = 100, low = 5, high = 50;
    // Low is 5 percent free and meets the condition, high is 50 percent and does not. Both actions
    // fire at minute 1 and are quiet at 20; at 31 only the repeating one fires. The high reading
    // at 32 clears the trigger, so both fire at 33, although the repeating one fired just two
    // minutes before.
    struct {
        uint64_t now, free;
        int onceFires, repeatFires;
    } steps[] = {
        {0, high, 0, 0},          {MINUTE, low, 1, 1},       {20 * MINUTE, low, 0, 0},
        {31 * MINUTE, low, 0, 1}, {32 * MINUTE, high, 0, 0}, {33 * MINUTE, low, 1, 1},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.now / MINUTE);
        EXPECT_EQ(once.Evaluate(total, step.free, step.now), step.onceFires);
        EXPECT_EQ(repeat.Evaluate(total, step.free, step.now), step.repeatFires);
        // The report status follows the reading, not the firing: at minute 20 nothing fires, yet
        // the status is a warning.
        EXPECT_EQ(once.GetRepStatus(), step.free == low ? ZRK_REP_STATUS_WARNING : ZRK_REP_STATUS_READY);
    }
    EXPECT_EQ(once.GetTriggerCount(), 2u);
    EXPECT_EQ(repeat.GetTriggerCount(), 3u);
    EXPECT_EQ(repeat.GetTriggerTime(), 33 * MINUTE);
}

TEST(SpaceMonTest, CheckHandsOutTheDueActions)
{
    ZRK_SpaceMon monitor;
    monitor.SetPath(TestDir().c_str());
    uint32_t always = 0, never = 0;
    monitor.AddAction(Action(ZRK_SPACE_COND_FREE_PERCENT_BELOW, 101, 0), &always);
    monitor.AddAction(Action(ZRK_SPACE_COND_USED_PERCENT_ABOVE, 100, 0), &never);
    EXPECT_EQ(monitor.GetActionCount(), 2u);
    ZRK_List<ZRK_SpaceMonAction*> due;
    ASSERT_EQ(monitor.Check(MINUTE, &due), 1);
    ASSERT_EQ(due.Count(), 1u);
    EXPECT_EQ(due.GetHead()->GetValue()->GetActionId(), always);
    // One met condition is enough for the monitor's warning; the other action's condition is not
    // met.
    EXPECT_EQ(monitor.GetRepStatus(), ZRK_REP_STATUS_WARNING);
    // Emptied so that the count below shows only what the second Check adds.
    due.Clear();
    ASSERT_EQ(monitor.Check(2 * MINUTE, &due), 1);
    EXPECT_EQ(due.Count(), 0u); // triggered once, no repeat

    ZRK_SpaceMonAction* action = nullptr;
    EXPECT_EQ(monitor.GetAction(never, &action), 1);
    ZRK_SpaceMonAction* untouched = action;
    EXPECT_EQ(monitor.GetAction(77, &action), 0);
    // A failed lookup leaves the caller's pointer alone, which is why action can still be used
    // below.
    EXPECT_EQ(action, untouched);
    monitor.SetErrorCount(0);
    // The comma makes both calls one statement, so the loop without braces runs both three times.
    // This action has not fired before, so its count starts at 0.
    for (int i = 0; i < 3; ++i)
        monitor.AddError(), action->AddTrigger();
    EXPECT_EQ(monitor.GetErrorCount(), 3u);
    EXPECT_EQ(action->GetTriggerCount(), 3u);
    action->SetSendEmail(1);
    EXPECT_EQ(action->GetSendEmail(), 1);
}

TEST(SpaceMonTest, CopiesAreDeepAndLongPathsAreRefused)
{
    auto* source = new ZRK_SpaceMon();
    source->SetPath("/srv");
    source->SetFrequency(15);
    source->SetErrorCount(2);
    source->AddAction(Action(0, 1, 3), nullptr);
    ZRK_SpaceMon copy(*source);
    // The source is gone before the copy is read, so a path or action list shared between the two
    // would show here.
    delete source;
    EXPECT_STREQ(copy.GetPath(), "/srv");
    EXPECT_EQ(copy.GetFrequency(), 15u);
    EXPECT_EQ(copy.GetErrorCount(), 2u);
    EXPECT_EQ(copy.GetActionCount(), 1u);

    std::string longPath = "/" + std::string(300, 'p');
    EXPECT_EQ(copy.SetPath(longPath.c_str()), 0);
    // The two refusals differ: SetPath with a path that is too long leaves the path empty, while a
    // refused Deserialize further down keeps the old one.
    EXPECT_STREQ(copy.GetPath(), "");
    ZRK_ConfigObj obj("SpaceMon");
    obj.AddField("Path", longPath.c_str(), 0);
    ZRK_SpaceMon read;
    read.SetPath("/keep");
    EXPECT_EQ(read.Deserialize(&obj, 0), 0);
    EXPECT_STREQ(read.GetPath(), "/keep");
}

TEST(SpaceMonTest, RoundTripWithAndWithoutState)
{
    ZRK_SpaceMon monitor;
    monitor.SetPath(TestDir().c_str());
    monitor.SetMonitorId(6);
    monitor.SetFrequency(30);
    monitor.SetMaxErrorCount(4);
    monitor.SetReadOnly(1);
    ZRK_SpaceMonAction action = Action(ZRK_SPACE_COND_FREE_PERCENT_BELOW, 101, 0);
    action.SetSendEmail(1);
    action.SetEmailAddress("ops@example.org");
    action.SetEmailFormat(11);
    action.SetExecuteCommand(1);
    action.SetCommandType(ZRK_SPACE_CMD_NAMED);
    action.SetCommandName("Clean up");
    action.SetRepeatAction(1);
    action.SetRepeatTimeValue(2);
    action.SetRepeatTimeUnits(2);
    monitor.AddAction(action, nullptr);
    // Check works without a list for the due actions. The condition is met, so the monitor now
    // holds a measurement and one trigger, the state that the loop below saves or leaves out.
    ASSERT_EQ(monitor.Check(MINUTE, nullptr), 1);

    for (int withState : {0, 1}) {
        SCOPED_TRACE(withState);
        ZRK_ConfigObj obj("SpaceMon");
        ASSERT_EQ(monitor.Serialize(&obj, withState), 1);
        ZRK_ConfigObj back;
        ASSERT_TRUE(ThroughImage(obj, &back));
        ZRK_SpaceMon read;
        ASSERT_EQ(read.Deserialize(&back, withState), 1);
        EXPECT_EQ(read.GetMonitorId(), 6u);
        EXPECT_STREQ(read.GetPath(), monitor.GetPath());
        EXPECT_EQ(read.GetFrequency(), 30u);
        EXPECT_EQ(read.GetMaxErrorCount(), 4u);
        EXPECT_EQ(read.GetReadOnly(), 1);
        ASSERT_EQ(read.GetActionCount(), 1u);
        ZRK_SpaceMonAction* a = read.GetActionList()->GetHead()->GetValue();
        EXPECT_EQ(a->GetActionId(), 0u);
        EXPECT_EQ(a->GetCondValue(), 101u);
        EXPECT_STREQ(a->GetEmailAddress(), "ops@example.org");
        EXPECT_EQ(a->GetEmailFormat(), 11u);
        EXPECT_EQ(a->GetCommandType(), ZRK_SPACE_CMD_NAMED);
        EXPECT_STREQ(a->GetCommandName(), "Clean up");
        EXPECT_EQ(a->GetRepeatTimeUnits(), 2u);
        // Settings come back either way. Sizes, status and triggers come back only with the state;
        // without it they have the values of a new monitor.
        EXPECT_EQ(read.GetTotalDiskSpace(), withState ? monitor.GetTotalDiskSpace() : 0u);
        EXPECT_EQ(read.GetStatus(), withState ? ZRK_STATUS_COMPLETED : ZRK_STATUS_IDLE);
        EXPECT_EQ(a->GetTriggerCount(), withState ? 1u : 0u);
        EXPECT_EQ(a->IsTriggered(), withState);
    }
}

class SpaceMonListTest : public ::testing::Test
{
  protected:
    uint32_t Add(const char* path)
    {
        ZRK_SpaceMon monitor;
        monitor.SetPath(path);
        ZRK_ConfigObj obj("SpaceMon");
        monitor.Serialize(&obj, 0);
        // Set to a value unlike the first id, 0, so that a returned 0 is known to come from the
        // list.
        uint32_t id = 0xFFFFFFFF;
        EXPECT_EQ(m_list.AddMonitorA(&obj, &id), 1);
        return id;
    }
    ZRK_SpaceMonList m_list;
};

TEST_F(SpaceMonListTest, ChangesMoveTheStatusIdAndBadObjectsAddNothing)
{
    uint32_t stamp = m_list.GetMonitorsStatus();
    uint32_t a = Add(TestDir().c_str());
    uint32_t b = Add("/");
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 1u);
    EXPECT_NE(m_list.GetMonitorsStatus(), stamp);

    ZRK_ConfigObj noPath("SpaceMon");
    noPath.AddField("Frequency", uint32_t{5}, 0);
    stamp = m_list.GetMonitorsStatus();
    // An object without a path is refused as a whole: neither the count nor the status id moves.
    EXPECT_EQ(m_list.AddMonitorA(&noPath), 0);
    EXPECT_EQ(m_list.Count(), 2u);
    EXPECT_EQ(m_list.GetMonitorsStatus(), stamp);

    ZRK_SpaceMon* monitor = nullptr;
    EXPECT_EQ(m_list.GetMonitor("/", &monitor), 1);
    EXPECT_EQ(monitor->GetMonitorId(), b);
    EXPECT_EQ(m_list.IsMonitorExists("/nothing"), 0);

    ZRK_SpaceMon changed;
    changed.SetPath("/var");
    changed.SetFrequency(3);
    ZRK_ConfigObj obj("SpaceMon");
    changed.Serialize(&obj, 0);
    ASSERT_EQ(m_list.SetMonitor(b, &obj), 1);
    ASSERT_EQ(m_list.GetMonitor("/var", &monitor), 1);
    // The new settings come from another monitor object, but the entry keeps the id it had in the
    // list.
    EXPECT_EQ(monitor->GetMonitorId(), b);
    EXPECT_EQ(monitor->GetFrequency(), 3u);
    EXPECT_EQ(m_list.SetMonitor(b, &noPath), 0);
    // A refused change leaves the entry as it was, and the pointer fetched before still leads to
    // it.
    EXPECT_STREQ(monitor->GetPath(), "/var");

    stamp = m_list.GetMonitorsStatus();
    EXPECT_EQ(m_list.MoveMonitorUp(b), 1);
    EXPECT_EQ(m_list.GetHead()->GetId(), b);
    // Moving the top entry up is a success that changes nothing; only an unknown id, as in the
    // next line, gives 0.
    EXPECT_EQ(m_list.MoveMonitorUp(b), 1);
    EXPECT_EQ(m_list.MoveMonitorDown(42), 0);
    EXPECT_NE(m_list.GetMonitorsStatus(), stamp);
    EXPECT_EQ(m_list.DeleteMonitorA(a), 1);
    EXPECT_EQ(m_list.DeleteMonitorA(a), 0);
    EXPECT_EQ(m_list.ClearAll(), 1);
    EXPECT_EQ(m_list.Count(), 0u);
}

TEST_F(SpaceMonListTest, StatusListHasOneChildPerMonitorNamedByItsId)
{
    Add("/");
    uint32_t measured = Add(TestDir().c_str());
    ZRK_SpaceMon* monitor = nullptr;
    ASSERT_EQ(m_list.GetMonitor(measured, &monitor), 1);
    ASSERT_EQ(monitor->Measure(MINUTE), 1);

    ZRK_ConfigObj status("MonitorsStatus");
    ASSERT_EQ(m_list.BuildStatusList(&status), 1);
    ASSERT_EQ(status.GetFieldCount(), 2u);
    // The children are named by id as text. A fresh list gives 0 and 1, so "1" is the measured
    // monitor.
    ZRK_ConfigObj* first = status.GetConfigObj("0");
    ZRK_ConfigObj* second = status.GetConfigObj("1");
    ASSERT_TRUE(first && second);
    uint32_t id = 9, state = 9, rep = 9;
    uint64_t total = 0, free = 0;
    char path[ZRK_PATH_SIZE] = "";
    EXPECT_EQ(first->GetField("Status", &state), 1);
    EXPECT_EQ(state, ZRK_STATUS_IDLE);
    // The chain stops at the first field that cannot be read, so one check covers all six.
    EXPECT_EQ(second->GetField("Id", &id) && second->GetField("Status", &state) &&
                  second->GetField("RepStatus", &rep) && second->GetField("Total", &total) &&
                  second->GetField("Free", &free) && second->GetField("Path", path, sizeof path),
              1);
    EXPECT_EQ(id, measured);
    EXPECT_EQ(state, ZRK_STATUS_COMPLETED);
    EXPECT_EQ(rep, ZRK_REP_STATUS_READY);
    EXPECT_EQ(total, monitor->GetTotalDiskSpace());
    EXPECT_EQ(free, monitor->GetFreeDiskSpace());
    EXPECT_EQ(TestDir(), path);
}

TEST_F(SpaceMonListTest, ListRoundTripAndReadyEventAsLock)
{
    Add("/");
    Add(TestDir().c_str());
    // Leaves id 1 as the only entry, so the list below has a gap at 0. The ids must survive the
    // round trip, and the next one given is 2, not the free 0.
    m_list.DeleteMonitorA(0);
    ZRK_ConfigObj obj("SpaceMonList");
    ASSERT_EQ(m_list.Serialize(&obj), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(obj, &back));
    ZRK_SpaceMonList read;
    ASSERT_EQ(read.Deserialize(&back), 1);
    ASSERT_EQ(read.Count(), 1u);
    EXPECT_EQ(read.GetHead()->GetId(), 1u);
    EXPECT_STREQ(read.GetHead()->GetName(), TestDir().c_str());
    ZRK_SpaceMon monitor;
    monitor.SetPath("/x");
    ZRK_ConfigObj one("SpaceMon");
    monitor.Serialize(&one, 0);
    uint32_t id = 0;
    ASSERT_EQ(read.AddMonitorA(&one, &id), 1);
    EXPECT_EQ(id, 2u);

    back.AddConfigObj("SpaceMon")->AddField("Path", "/no-id", 0);
    // The entry just added has a path but no id, which makes the list refuse the whole object. It
    // keeps its two monitors: the one read before and the one added since.
    EXPECT_EQ(read.Deserialize(&back), 0);
    EXPECT_EQ(read.Count(), 2u);

    ZRK_Event* ready = read.GetReady();
    EXPECT_EQ(ready->Wait(0), static_cast<uint32_t>(ZRK_WAIT_OK));
    // The first successful wait took the event, so a second one runs into its timeout until Set
    // gives the event back. That is what makes it usable as a lock.
    EXPECT_EQ(ready->Wait(10), static_cast<uint32_t>(ZRK_WAIT_TIMEOUT));
    ready->Set();
    EXPECT_EQ(ready->Wait(0), static_cast<uint32_t>(ZRK_WAIT_OK));
    ready->Set();
}

} // namespace
