/*
 * Tests a job that computes its next start from a schedule, and the list that owns such jobs and
 * gives them ids. Times go in as explicit UTC values while the schedule is worked out in the
 * process's time zone, so a zone is set before a job is reset. A reset stores the next start, and
 * the time left, the readiness and the status text follow from it. Both classes are also copied
 * and sent through config objects; an object that cannot be read must leave its target unchanged.
 */
#include "WpqTestUtil.h"
#include "jobs/ZRK_PeriodicJob.h"
#include "jobs/ZRK_PeriodicJobs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Absolute times are counted in ticks, while the time left is given in seconds; this converts
// between them.
constexpr uint64_t SECOND = ZRK_TICKS_PER_SECOND;

// One row of the schedule table. now and expected are absolute UTC times, whereas timeOfDay is
// local time in the given zone.
struct ScheduleCase {
    const char* what;
    const char* zone;
    // Units are 1 for minutes, 2 for hours, 3 for days and 4 for weeks. Days of the week run from
    // 1 for Sunday to 7 for Saturday and matter for weeks alone.
    uint32_t units, value, day;
    const char* timeOfDay;
    uint64_t now;
    uint64_t expected;
};

// The setters accept bad values too; the schedule is checked when the job is reset, which lets the
// invalid cases use this helper as well.
ZRK_PeriodicJob MakeJob(uint32_t units, uint32_t value, uint32_t day, const char* timeOfDay)
{
    ZRK_PeriodicJob job("Nightly");
    job.SetTimeUnits(units);
    job.SetTimeValue(value);
    job.SetDayOfWeek(day);
    job.SetTimeOfDay(timeOfDay);
    return job;
}

// 2026-12-14 is a Monday. Berlin changes to summer time on 2026-03-29 at 02:00
// CET and back on 2026-10-25 at 03:00 CEST. Its rules are given as a POSIX TZ
// text, which needs no time zone database on the machine.
constexpr const char* BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";
// Minutes and hours are added to now and ignore the time of day. Days take today if the time is
// still ahead, otherwise today plus the value: 14 December plus 3 gives the 17th. Weeks take the
// next matching day; the value counts only when that day is today and its time has passed. So
// every 3 weeks on Friday still starts on the 18th, but every 2 weeks on Monday moves from the
// 14th to the 28th.
const ScheduleCase kSchedules[] = {
    {"every 15 minutes", "UTC", 1, 15, 1, "00:00", UtcAbs(2026, 12, 14, 10, 0), UtcAbs(2026, 12, 14, 10, 15)},
    {"every 2 hours", "UTC", 2, 2, 1, "00:00", UtcAbs(2026, 12, 14, 10, 7), UtcAbs(2026, 12, 14, 12, 7)},
    {"daily, time still ahead today", "UTC", 3, 1, 1, "12:30", UtcAbs(2026, 12, 14, 10, 0),
     UtcAbs(2026, 12, 14, 12, 30)},
    {"every 3 days, time passed today", "UTC", 3, 3, 1, "09:00", UtcAbs(2026, 12, 14, 10, 0),
     UtcAbs(2026, 12, 17, 9, 0)},
    {"daily, at the start time itself", "UTC", 3, 1, 1, "10:00", UtcAbs(2026, 12, 14, 10, 0),
     UtcAbs(2026, 12, 15, 10, 0)},
    {"weekly on Monday, later today", "UTC", 4, 1, 2, "08:00", UtcAbs(2026, 12, 14, 7, 0), UtcAbs(2026, 12, 14, 8, 0)},
    {"every 2 weeks on Monday, passed today", "UTC", 4, 2, 2, "08:00", UtcAbs(2026, 12, 14, 9, 0),
     UtcAbs(2026, 12, 28, 8, 0)},
    {"weekly on Friday from a Monday", "UTC", 4, 3, 6, "08:00", UtcAbs(2026, 12, 14, 9, 0), UtcAbs(2026, 12, 18, 8, 0)},
    {"weekly on Sunday from a Monday", "UTC", 4, 1, 1, "23:59", UtcAbs(2026, 12, 14, 9, 0),
     UtcAbs(2026, 12, 20, 23, 59)},
    // Daily at noon across spring forward: 23 hours later, still at noon local.
    {"daily across spring forward", BERLIN, 3, 1, 1, "12:00", UtcAbs(2026, 3, 28, 11, 0), UtcAbs(2026, 3, 29, 10, 0)},
    // Daily at noon across fall back: 25 hours later.
    {"daily across fall back", BERLIN, 3, 1, 1, "12:00", UtcAbs(2026, 10, 24, 10, 0), UtcAbs(2026, 10, 25, 11, 0)},
    // 02:30 does not exist on 2026-03-29 in Berlin: it runs at 03:30 CEST.
    {"skipped time of day", BERLIN, 3, 1, 1, "02:30", UtcAbs(2026, 3, 28, 2, 0), UtcAbs(2026, 3, 29, 1, 30)},
    // 02:30 occurs twice on 2026-10-25: the first one (CEST) is taken...
    {"repeated time of day, first occurrence", BERLIN, 3, 1, 1, "02:30", UtcAbs(2026, 10, 24, 22, 0),
     UtcAbs(2026, 10, 25, 0, 30)},
    // ...and after running then, the second one is not: next is the day after.
    {"repeated time of day, no second run", BERLIN, 3, 1, 1, "02:30", UtcAbs(2026, 10, 25, 0, 30),
     UtcAbs(2026, 10, 26, 1, 30)},
    // Hours are elapsed time: one hour after 01:30 CET is 03:30 CEST.
    {"hourly across spring forward", BERLIN, 2, 1, 1, "00:00", UtcAbs(2026, 3, 29, 0, 30), UtcAbs(2026, 3, 29, 1, 30)},
    {"weekly across fall back", BERLIN, 4, 1, 1, "12:00", UtcAbs(2026, 10, 18, 11, 0), UtcAbs(2026, 10, 25, 11, 0)},
};

TEST(PeriodicJobTest, ScheduleTable)
{
    for (const ScheduleCase& c : kSchedules) {
        SCOPED_TRACE(c.what);
        // Set before the reset, because the time of day is turned into an absolute time by the
        // zone in force at that moment.
        ScopedTimeZone zone(c.zone);
        ZRK_PeriodicJob job = MakeJob(c.units, c.value, c.day, c.timeOfDay);
        ASSERT_EQ(job.ResetAt(c.now), 1);
        EXPECT_EQ(job.GetNextStart(), c.expected);
        uint64_t left = 0;
        ASSERT_EQ(job.CalcTimeLeftAt(c.now, &left), 1);
        // The table holds whole minutes, so the division is exact: the first row leaves 900
        // seconds.
        EXPECT_EQ(left, (c.expected - c.now) / SECOND);
    }
}

TEST(PeriodicJobTest, DailyJobKeepsLocalTimeOverADaylightSavingWeek)
{
    ScopedTimeZone zone(BERLIN);
    ZRK_PeriodicJob job = MakeJob(3, 1, 1, "06:15");
    // This is 13:00 in Berlin, past 06:15, so the first run is on 27 March. The clock change on
    // the 29th falls on the third run.
    uint64_t now = UtcAbs(2026, 3, 26, 12, 0);
    ASSERT_EQ(job.ResetAt(now), 1);
    // Fire the job whenever it falls due, as the task manager does, for a week.
    for (int run = 0; run < 7; ++run) {
        // now is exactly the due time. The reset at the end of the loop must therefore treat an
        // equal time as passed, or the job would stay on the same day for good.
        now = job.GetNextStart();
        char time[ZRK_DATE_SIZE];
        ZRK_FormatLocalTime(now, time, sizeof time);
        EXPECT_STREQ(time, "06:15:00") << "run " << run;
        // Starts at 1, so a call that leaves the result untouched fails the check for 0.
        uint64_t left = 1;
        ASSERT_EQ(job.CalcTimeLeftAt(now, &left), 1);
        EXPECT_EQ(left, 0u);
        ASSERT_EQ(job.ResetAt(now), 1);
    }
    // 06:15 summer time is 04:15 UTC; before the change it was 05:15 UTC.
    EXPECT_EQ(job.GetNextStart(), UtcAbs(2026, 4, 3, 4, 15)); // runs 27 March to 2 April done
}

TEST(PeriodicJobTest, TimeLeftRoundsUpSoAJobNeverStartsEarly)
{
    ScopedTimeZone zone("UTC");
    ZRK_PeriodicJob job = MakeJob(1, 5, 1, "00:00");
    uint64_t start = UtcAbs(2026, 12, 14, 10, 0);
    ASSERT_EQ(job.ResetAt(start), 1);
    uint64_t due = job.GetNextStart();
    // Half a second or a single tick before the start still counts as 1 second. From the start on
    // the result is 0, also 90 seconds late, where an unsigned difference would wrap to a huge
    // number. From the reset itself it is 5 minutes, 300 seconds.
    struct {
        uint64_t now;
        uint64_t left;
    } rows[] = {{due - SECOND / 2, 1}, {due - 1, 1}, {due, 0}, {due + 90 * SECOND, 0}, {start, 300}};
    for (auto& row : rows) {
        uint64_t left = 99;
        ASSERT_EQ(job.CalcTimeLeftAt(row.now, &left), 1);
        EXPECT_EQ(left, row.left);
    }
}

TEST(PeriodicJobTest, FirstTimeLeftComputesTheStartAndStartNowShowsInTheStatus)
{
    ZRK_PeriodicJob job = MakeJob(2, 1, 1, "00:00");
    EXPECT_EQ(job.GetNextStart(), 0u);
    uint64_t left = 0;
    // No reset was made, so this call has to compute the start first; until then the start is 0.
    ASSERT_EQ(job.CalcTimeLeft(&left), 1);
    // The real clock is used here, and a range leaves room for time that passes during the call.
    EXPECT_GE(left, 3599u);
    EXPECT_LE(left, 3600u);
    EXPECT_EQ(job.IsReady(), 0);

    char status[ZRK_NAME_SIZE];
    job.BuildStatusString(status, sizeof status);
    // rfind with position 0 finds the text at the very beginning or not at all. The rest of the
    // status depends on the clock and is not compared.
    EXPECT_EQ(std::string(status).rfind("Every 1 Hour - next start ", 0), 0u) << status;
    job.SetStartNow(1);
    job.BuildStatusString(status, sizeof status);
    EXPECT_STREQ(status, "Starting");
    // The flags are set on top of each other and not taken back, which shows their order: disabled
    // wins over running, running over starting, and starting over the next start.
    job.SetRunning(1);
    job.BuildStatusString(status, sizeof status);
    EXPECT_STREQ(status, "Running");
    job.SetEnabled(0);
    job.BuildStatusString(status, sizeof status);
    EXPECT_STREQ(status, "Disabled");
}

TEST(PeriodicJobTest, InvalidSchedulesAreRefused)
{
    // Each row breaks one rule: units outside 1 to 4, a value of 0 or 10000, a time that is not
    // exactly two digits, a colon and two digits within 00:00 to 23:59, or for weeks a day outside
    // 1 to 7.
    struct {
        uint32_t units, value, day;
        const char* time;
    } rows[] = {
        {0, 1, 1, "10:00"},  {5, 1, 1, "10:00"}, {1, 0, 1, "10:00"}, {3, 10000, 1, "10:00"},
        {3, 1, 1, "2:30"},   {3, 1, 1, "24:00"}, {3, 1, 1, "12:60"}, {3, 1, 1, "ab:cd"},
        {3, 1, 1, "12:30x"}, {4, 1, 0, "10:00"}, {4, 1, 8, "10:00"}, {4, 1, 2, ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.units) + "/" + std::to_string(row.value) + "/" + row.time);
        ZRK_PeriodicJob job = MakeJob(row.units, row.value, row.day, row.time);
        EXPECT_EQ(job.Reset(), 0);
        EXPECT_EQ(job.GetNextStart(), 0u);
        uint64_t left = 7;
        // A start of 0 makes the call try the schedule again, and it has to fail rather than
        // report 0 seconds, which would mean due now.
        EXPECT_EQ(job.CalcTimeLeft(&left), 0);
        EXPECT_EQ(job.IsReady(), 0);
        char status[ZRK_NAME_SIZE];
        job.BuildStatusString(status, sizeof status);
        EXPECT_STREQ(status, "Invalid schedule");
    }
    // A schedule broken after a reset is not reported as due on its old start.
    ZRK_PeriodicJob job = MakeJob(1, 1, 1, "00:00");
    ASSERT_EQ(job.ResetAt(UtcAbs(2026, 1, 1, 0, 0)), 1);
    job.SetTimeValue(0);
    uint64_t left = 0;
    // The old start, one minute after the reset, is long past on the next day. Going by it alone
    // would give 0 seconds left and start the job.
    EXPECT_EQ(job.CalcTimeLeftAt(UtcAbs(2026, 1, 2, 0, 0), &left), 0);
}

TEST(PeriodicJobTest, ScheduledCommands)
{
    ZRK_PeriodicJob job("J");
    // Deleting from an empty list succeeds, as does deleting an unknown command below: what counts
    // is that the command is gone afterwards.
    EXPECT_EQ(job.DeleteAllCommands(), 1);
    EXPECT_EQ(job.AddCommand(5), 1);
    // Adding a command again succeeds without a second entry, so the count stays at 2 and one
    // delete is enough to remove it.
    EXPECT_EQ(job.AddCommand(5), 1);
    EXPECT_EQ(job.AddCommand(9), 1);
    EXPECT_EQ(job.GetScheduledCommands()->Count(), 2u);
    EXPECT_EQ(job.IsCommandScheduled(5), 1);
    EXPECT_EQ(job.IsCommandScheduled(6), 0);
    EXPECT_EQ(job.DeleteCommand(7), 1);
    EXPECT_EQ(job.GetScheduledCommands()->Count(), 2u);
    EXPECT_EQ(job.DeleteCommand(5), 1);
    EXPECT_EQ(job.IsCommandScheduled(5), 0);
    EXPECT_EQ(job.DeleteCommand(9), 1);
    // Removing the last item has to reset both ends of the list, or the next add would link to a
    // deleted item.
    EXPECT_EQ(job.GetScheduledCommands()->GetHead(), nullptr);
    EXPECT_EQ(job.GetScheduledCommands()->GetTail(), nullptr);

    tagZRK_TIME last = {23, 59, 59}, midnight = {0, 0, 0};
    // The result is the seconds since midnight: 23 * 3600 + 59 * 60 + 59 = 86399.
    EXPECT_EQ(ZRK_PeriodicJob::CalcAbsTime(&last), 86399u);
    EXPECT_EQ(ZRK_PeriodicJob::CalcAbsTime(&midnight), 0u);
}

TEST(PeriodicJobTest, CopiesAreDeep)
{
    // Created on the heap so that it can be destroyed before the copy is looked at.
    auto* source = new ZRK_PeriodicJob("Source");
    source->AddCommand(3);
    source->AddCommand(4);
    ZRK_PeriodicJob copy(*source);
    delete source; // the copy must not share the scheduled items
    EXPECT_STREQ(copy.GetJobName(), "Source");
    EXPECT_EQ(copy.IsCommandScheduled(3), 1);
    EXPECT_EQ(copy.IsCommandScheduled(4), 1);
}

TEST(PeriodicJobTest, RoundTripThroughConfigObject)
{
    ScopedTimeZone zone("UTC");
    ZRK_PeriodicJob job = MakeJob(4, 2, 6, "21:45");
    job.SetJobId(17);
    job.SetEnabled(0);
    job.SetStartNow(1);
    job.SetStartMode(ZRK_JOB_START_PARALLEL);
    job.AddCommand(8);
    job.AddCommand(2);
    // The reset from a Monday gives Friday 18 December at 21:45, a start other than 0 that the
    // round trip must carry over.
    ASSERT_EQ(job.ResetAt(UtcAbs(2026, 12, 14, 9, 0)), 1);

    ZRK_ConfigObj obj("PeriodicJob");
    ASSERT_EQ(job.Serialize(&obj), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(obj, &back));
    ZRK_PeriodicJob read;
    ASSERT_EQ(read.Deserialize(&back), 1);
    EXPECT_EQ(read.GetJobId(), 17u);
    EXPECT_STREQ(read.GetJobName(), "Nightly");
    EXPECT_EQ(read.IsEnabled(), 0);
    EXPECT_EQ(read.GetStartNow(), 1);
    EXPECT_EQ(read.GetStartMode(), 1u);
    EXPECT_EQ(read.GetTimeUnits(), 4u);
    EXPECT_EQ(read.GetTimeValue(), 2u);
    EXPECT_EQ(read.GetDayOfWeek(), 6u);
    EXPECT_STREQ(read.GetTimeOfDay(), "21:45");
    // The read job was not reset, so its start can come from the object alone.
    EXPECT_EQ(read.GetNextStart(), job.GetNextStart());
    ASSERT_EQ(read.GetScheduledCommands()->Count(), 2u);
    // Commands keep the order in which they were added; 8 stays before 2.
    EXPECT_EQ(read.GetScheduledCommands()->GetHead()->GetValue(), 8u);
    EXPECT_EQ(read.GetScheduledCommands()->GetTail()->GetValue(), 2u);
}

TEST(PeriodicJobTest, UnreadableObjectLeavesTheJobUnchanged)
{
    ZRK_PeriodicJob job = MakeJob(3, 1, 1, "10:00");
    job.AddCommand(1);
    ZRK_ConfigObj noName("PeriodicJob");
    noName.AddField("TimeUnits", uint32_t{1}, 0);
    noName.AddField("TimeValue", uint32_t{1}, 0);
    // Here name and schedule are readable and the failure comes last, at a command id given as
    // text. A job that took over fields while reading would already be renamed to Other by then.
    ZRK_ConfigObj badCommand("PeriodicJob");
    badCommand.AddField("JobName", "Other", 0);
    badCommand.AddField("TimeUnits", uint32_t{1}, 0);
    badCommand.AddField("TimeValue", uint32_t{1}, 0);
    badCommand.AddConfigObj("Commands")->AddField("CommandId", "seven", 0);
    for (ZRK_ConfigObj* obj : {&noName, &badCommand}) {
        EXPECT_EQ(job.Deserialize(obj), 0);
        EXPECT_STREQ(job.GetJobName(), "Nightly");
        EXPECT_EQ(job.GetTimeUnits(), 3u);
        EXPECT_EQ(job.IsCommandScheduled(1), 1);
    }
}

class PeriodicJobsTest : public ::testing::Test
{
  protected:
    // Adds a job that must be accepted. It uses EXPECT because ASSERT needs a void function; after
    // a failure the returned pointer may be null. The job belongs to the list and is gone once the
    // list deletes it.
    ZRK_PeriodicJob* Add(const char* name)
    {
        ZRK_PeriodicJob* job = nullptr;
        EXPECT_EQ(m_jobs.AddJobA(name, &job), 1);
        return job;
    }
    ZRK_PeriodicJobs m_jobs;
};

TEST_F(PeriodicJobsTest, AddFindDelete)
{
    ZRK_PeriodicJob* a = Add("Alpha");
    ZRK_PeriodicJob* b = Add("Beta");
    EXPECT_EQ(a->GetJobId(), 0u);
    EXPECT_EQ(b->GetJobId(), 1u);
    ZRK_PeriodicJob* found = nullptr;
    // A name can be used once and may not be empty. A refused add leaves the result pointer alone,
    // which is why found is still null.
    EXPECT_EQ(m_jobs.AddJobA("Alpha", &found), 0);
    EXPECT_EQ(m_jobs.AddJobA("", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(m_jobs.GetJobA("Beta", &found), 1);
    EXPECT_EQ(found, b);
    // The u suffix selects the lookup by id; a plain 0 could also be taken as a null pointer. The
    // cast further down selects the lookup by name in the same way.
    EXPECT_EQ(m_jobs.GetJobA(0u, &found), 1);
    EXPECT_EQ(found, a);
    EXPECT_EQ(m_jobs.GetJobA(static_cast<const char*>(nullptr), &found), 0);
    // Job names are compared with their case, so alpha is not Alpha.
    EXPECT_EQ(m_jobs.IsJobExists("alpha"), 0);

    b->AddCommand(12);
    char name[ZRK_NAME_SIZE] = "";
    // On success the name of the job that holds the command is written to the buffer.
    EXPECT_EQ(m_jobs.IsCommandScheduled(12, name, sizeof name), 1);
    EXPECT_STREQ(name, "Beta");
    EXPECT_EQ(m_jobs.IsCommandScheduled(13, name, sizeof name), 0);

    EXPECT_EQ(m_jobs.DeleteJob(0), 1);
    EXPECT_EQ(m_jobs.DeleteJob(0), 0);
    EXPECT_EQ(m_jobs.Count(), 1u);
    // Ids are not used again: 0 has become free and one job is left, yet the new one gets 2.
    EXPECT_EQ(Add("Gamma")->GetJobId(), 2u);
    EXPECT_EQ(m_jobs.ClearAll(), 1);
    EXPECT_EQ(m_jobs.Count(), 0u);
}

TEST_F(PeriodicJobsTest, FailedFillLeavesNoHalfMadeJob)
{
    Add("Existing");
    ZRK_ConfigObj bad("PeriodicJob"); // no time units
    bad.AddField("JobName", "New", 0);
    ZRK_PeriodicJob* job = nullptr;
    // The job is created and filled in one call. When the fill fails, the new entry has to go
    // again, or a job without a usable schedule would stay in the list.
    EXPECT_EQ(m_jobs.AddJobA("New", &bad, &job), 0);
    EXPECT_EQ(m_jobs.IsJobExists("New"), 0);
    EXPECT_EQ(m_jobs.Count(), 1u);

    ZRK_ConfigObj good("PeriodicJob");
    // The object carries the name Nightly from the helper, so the checks below can tell which name
    // won.
    MakeJob(1, 30, 1, "00:00").Serialize(&good);
    ASSERT_EQ(m_jobs.AddJobA("New", &good, &job), 1);
    EXPECT_STREQ(job->GetJobName(), "New"); // the request's name, not the object's
    EXPECT_EQ(job->GetJobId(), 1u);         // a new id, not the object's
    EXPECT_EQ(job->GetTimeValue(), 30u);
}

TEST_F(PeriodicJobsTest, SetJobRenamesTheItemAndKeepsTheId)
{
    Add("One");
    Add("Two");
    ZRK_PeriodicJob edited = MakeJob(2, 6, 1, "00:00");
    edited.SetJobName("Renamed");
    // An id that differs from the target's shows that the id inside the object is ignored.
    edited.SetJobId(99);
    ZRK_ConfigObj obj("PeriodicJob");
    edited.Serialize(&obj);
    ASSERT_EQ(m_jobs.SetJob(0, &obj), 1);
    ZRK_PeriodicJob* job = nullptr;
    ASSERT_EQ(m_jobs.GetJobA("Renamed", &job), 1);
    // The job is found under its new name with its old id, so callers that hold the id still reach
    // it.
    EXPECT_EQ(job->GetJobId(), 0u);
    EXPECT_EQ(job->GetTimeValue(), 6u);
    EXPECT_EQ(m_jobs.IsJobExists("One"), 0);

    edited.SetJobName("Two"); // taken by the other job
    ZRK_ConfigObj clash("PeriodicJob");
    edited.Serialize(&clash);
    // The clash is noticed before the job changes: it keeps the name Renamed. The next call fails
    // for another reason, as there is no job with id 7.
    EXPECT_EQ(m_jobs.SetJob(0, &clash), 0);
    EXPECT_STREQ(job->GetJobName(), "Renamed");
    EXPECT_EQ(m_jobs.SetJob(7, &obj), 0);
}

TEST_F(PeriodicJobsTest, ListRoundTripAndAllOrNothingLoad)
{
    Add("A")->AddCommand(1);
    Add("B")->AddCommand(2);
    // Leaves ids 1 and 2, so ids differ from positions and the next id is not the count. A list
    // that numbered its jobs anew on reading would fail below.
    m_jobs.DeleteJob(0);
    Add("C");
    ZRK_ConfigObj obj("PeriodicJobs");
    ASSERT_EQ(m_jobs.Serialize(&obj), 1);
    ZRK_ConfigObj back;
    ASSERT_TRUE(ThroughImage(obj, &back));

    ZRK_PeriodicJobs read;
    ASSERT_EQ(read.Deserialize(&back), 1);
    ASSERT_EQ(read.Count(), 2u);
    ZRK_PeriodicJob* job = nullptr;
    ASSERT_EQ(read.GetJobA(1u, &job), 1);
    EXPECT_STREQ(job->GetJobName(), "B");
    EXPECT_EQ(job->IsCommandScheduled(2), 1);
    ASSERT_EQ(read.GetJobA("C", &job), 1);
    EXPECT_EQ(job->GetJobId(), 2u);
    ASSERT_EQ(read.AddJobA("D", &job), 1);
    EXPECT_EQ(job->GetJobId(), 3u); // ids continue after the loaded ones

    // A second job of the same name makes the whole object unreadable.
    ZRK_ConfigObj* dup = back.AddConfigObj("PeriodicJob");
    // The id 40 is free, so the repeated name B is what makes the object unreadable.
    ZRK_PeriodicJob copyOfB("B");
    copyOfB.SetJobId(40);
    copyOfB.Serialize(dup);
    EXPECT_EQ(read.Deserialize(&back), 0);
    // B, C and D are still there. D was added after the object was written, so its presence shows
    // that the failed load did not replace the list.
    EXPECT_EQ(read.Count(), 3u);
    EXPECT_EQ(read.IsJobExists("D"), 1);

    ZRK_PeriodicJobs copy(read); // deep: both lists are destroyed at the end
    EXPECT_EQ(copy.Count(), 3u);
    ASSERT_EQ(copy.GetJobA("D", &job), 1);
    ZRK_PeriodicJob* original = nullptr;
    read.GetJobA("D", &original);
    // Same name but another address: the copy holds jobs of its own.
    EXPECT_NE(job, original);
}

} // namespace
