/*
 * Works out when a job starts next and keeps that start with the job's settings and command list.
 * ResetAt turns the schedule fields into one absolute time in m_nextStart. CalcTimeLeftAt measures
 * against it, and IsReady and BuildStatusString build on that result. A start that has been
 * reached stays due until Reset is called, so whoever starts a job must also reset it. The setters
 * leave m_nextStart alone, so a change from one valid schedule to another takes effect at the next
 * Reset.
 */
#include "jobs/ZRK_PeriodicJob.h"

#include "ZRK_Time.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_LocalTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

constexpr uint64_t TICKS_PER_MINUTE = 60ULL * ZRK_TICKS_PER_SECOND;
constexpr uint64_t TICKS_PER_HOUR = 60ULL * TICKS_PER_MINUTE;
// Larger intervals are refused: they overflow the tick arithmetic long before
// any editor could ask for them (the editors offer at most four digits).
constexpr uint32_t MAX_TIME_VALUE = 9999;

// Exactly "HH:MM" on 24 hours.
int ParseTimeOfDay(const char* text, int* hour, int* minute)
{
    // The length is tested first, so the fixed indexes below stay inside the text; "9:30" fails
    // here because it has four characters.
    if (!text || strlen(text) != 5 || text[2] != ':') return 0;
    for (int i : {0, 1, 3, 4})
        if (text[i] < '0' || text[i] > '9') return 0;
    int h = (text[0] - '0') * 10 + (text[1] - '0');
    int m = (text[3] - '0') * 10 + (text[4] - '0');
    // "24:00" passes the digit test but gives h = 24 and is refused; "23:59" is the latest time
    // accepted.
    if (h > 23 || m > 59) return 0;
    *hour = h;
    *minute = m;
    return 1;
}

// 0 Sunday .. 6 Saturday; 1970-01-01 was a Thursday.
int WeekdayOfDays(int64_t days)
{
    // Day 0 gives 4, Thursday. The remainder of a negative number is negative in C++, so day -5
    // gives -1, which the next line lifts to 6, Saturday.
    int64_t w = (days + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

// Gives the number of the local calendar day, counted from 1970-01-01. The local date is used
// because near midnight it can differ from the UTC date, and "today" in a schedule means the local
// one.
int LocalDayOf(uint64_t absTime, int64_t* days)
{
    time_t t = static_cast<time_t>(ZRK_AbsTimeToUnix(absTime));
    struct tm parts;
    if (!localtime_r(&t, &parts)) return 0;
    *days = WPQ_DaysFromCivil(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return 1;
}

// The absolute time of a local wall-clock time on a local day. mktime is asked
// once as standard and once as summer time and the answers are checked by
// reading them back: of the readings that show the wanted time the earlier
// wins (a time that occurs twice runs once); when none does, the time lies in
// a skipped hour and the later answer, past the change, is taken.
int LocalToAbs(int64_t days, int hour, int minute, uint64_t* absTime)
{
    int64_t y, m, d;
    WPQ_CivilFromDays(days, &y, &m, &d);
    bool haveValid = false, haveAny = false;
    time_t best = 0, latest = 0;
    for (int isdst : {0, 1}) {
        // A fresh structure for each pass, because mktime rewrites the fields it is given.
        struct tm t = {};
        t.tm_year = static_cast<int>(y - 1900);
        t.tm_mon = static_cast<int>(m - 1);
        t.tm_mday = static_cast<int>(d);
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_isdst = isdst;
        time_t r = mktime(&t);
        // mktime reports failure as -1; the other reading may still give an answer.
        if (r == static_cast<time_t>(-1)) continue;
        struct tm back;
        if (!localtime_r(&r, &back)) continue;
        if (!haveAny || r > latest) latest = r;
        haveAny = true;
        // Take clocks that go from 02:00 to 03:00, with 02:30 wanted: the standard reading comes
        // back as 03:30 and the summer reading as 01:30, so neither shows 02:30 and the later one,
        // 03:30, is used. When clocks go back, both readings show 02:30 and the earlier one is
        // kept.
        bool shows = back.tm_year == y - 1900 && back.tm_mon == m - 1 && back.tm_mday == d && back.tm_hour == hour &&
                     back.tm_min == minute;
        if (shows && (!haveValid || r < best)) {
            best = r;
            haveValid = true;
        }
    }
    // Reached with nothing only when both readings failed; *absTime is then left untouched.
    if (!haveAny) return 0;
    *absTime = ZRK_UnixToAbsTime(haveValid ? best : latest);
    return 1;
}

const char* UnitName(uint32_t units, uint32_t value)
{
    bool one = value == 1;
    switch (units) {
    case ZRK_JOB_UNITS_MINUTES: return one ? "Minute" : "Minutes";
    case ZRK_JOB_UNITS_HOURS: return one ? "Hour" : "Hours";
    case ZRK_JOB_UNITS_DAYS: return one ? "Day" : "Days";
    case ZRK_JOB_UNITS_WEEKS: return one ? "Week" : "Weeks";
    default: return "?";
    }
}

} // namespace

ZRK_PeriodicJob::ZRK_PeriodicJob(const char* name)
{
    ZRK_SetText(m_jobName, name);
}

ZRK_PeriodicJob::ZRK_PeriodicJob(const ZRK_PeriodicJob& other) : ZRK_Object(other)
{
    CopyFrom(other);
}

ZRK_PeriodicJob& ZRK_PeriodicJob::operator=(const ZRK_PeriodicJob& other)
{
    if (this != &other) {
        ZRK_Object::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

ZRK_PeriodicJob::~ZRK_PeriodicJob() = default;

// Copies the running state and the next start as well as the settings. The copy constructor,
// assignment, SetContent and Deserialize all go through here, so a new field must be added here or
// each of them loses it. The base class part is not covered: the constructor and the assignment
// operator copy that themselves.
void ZRK_PeriodicJob::CopyFrom(const ZRK_PeriodicJob& other)
{
    m_enabled = other.m_enabled;
    m_running = other.m_running;
    m_startNow = other.m_startNow;
    m_jobId = other.m_jobId;
    memcpy(m_jobName, other.m_jobName, sizeof m_jobName);
    m_timeUnits = other.m_timeUnits;
    m_timeValue = other.m_timeValue;
    m_dayOfWeek = other.m_dayOfWeek;
    memcpy(m_timeOfDay, other.m_timeOfDay, sizeof m_timeOfDay);
    m_startMode = other.m_startMode;
    m_nextStart = other.m_nextStart;
    m_commands = other.m_commands; // a list copy owns items of its own
}

// A command is stored with its id as both item id and value, which lets the lookup go by item id.
// The value is compared too, because GetScheduledCommands hands out the list itself and a caller
// could add items where the two differ.
int ZRK_PeriodicJob::AddCommand(uint32_t commandId)
{
    auto* item = m_commands.GetListItem(commandId);
    if (item && item->GetValue() == commandId) return 1;
    return m_commands.AddItemToTail(commandId, commandId);
}

int ZRK_PeriodicJob::DeleteCommand(uint32_t commandId)
{
    m_commands.DeleteItem(commandId);
    return 1;
}

int ZRK_PeriodicJob::IsCommandScheduled(uint32_t commandId)
{
    auto* item = m_commands.GetListItem(commandId);
    return item && item->GetValue() == commandId ? 1 : 0;
}

int ZRK_PeriodicJob::DeleteAllCommands()
{
    return m_commands.Clear();
}

// An invalid schedule makes CalcTimeLeft return 0, so such a job is not ready. The enabled and
// running flags are not looked at; the caller has to test them.
int ZRK_PeriodicJob::IsReady()
{
    uint64_t left = 0;
    return CalcTimeLeft(&left) && left == 0 ? 1 : 0;
}

// 02:30:15 gives 7200 + 1800 + 15 = 9015. The fields are not range-checked and the pointer must
// not be null.
uint64_t ZRK_PeriodicJob::CalcAbsTime(const tagZRK_TIME* time)
{
    return static_cast<uint64_t>(time->hour) * 3600 + static_cast<uint64_t>(time->minute) * 60 + time->second;
}

int ZRK_PeriodicJob::CalcTimeLeft(uint64_t* timeLeft)
{
    return CalcTimeLeftAt(ZRK_GetAbsTime(), timeLeft);
}

int ZRK_PeriodicJob::Reset()
{
    return ResetAt(ZRK_GetAbsTime());
}

// Rounding up keeps a job from looking due too early: with half a second left, (5,000,000 +
// 9,999,999) / 10,000,000 gives 1, not 0. A start in the past is caught before the subtraction,
// which would wrap around in unsigned arithmetic.
int ZRK_PeriodicJob::CalcTimeLeftAt(uint64_t now, uint64_t* timeLeft)
{
    if (!timeLeft) return 0;
    // The fields may have changed since the last reset: an invalid schedule
    // never reports a stale start as due.
    if (m_nextStart == 0 || !ScheduleIsValid()) {
        // For an invalid schedule this call clears the old start and fails. For a job with no
        // start yet it computes one, so a new job set to every 10 minutes first waits 10 minutes.
        if (!ResetAt(now)) return 0;
    }
    *timeLeft = m_nextStart > now ? (m_nextStart - now + ZRK_TICKS_PER_SECOND - 1) / ZRK_TICKS_PER_SECOND : 0;
    return 1;
}

int ZRK_PeriodicJob::ScheduleIsValid() const
{
    // A value of 0 would put the next start at the present moment and make the job due again right
    // after each reset.
    if (m_timeValue == 0 || m_timeValue > MAX_TIME_VALUE) return 0;
    int hour, minute;
    switch (m_timeUnits) {
    case ZRK_JOB_UNITS_MINUTES:
    // The time of day and the day of the week play no part in these units, so leftover or bad
    // values there do not invalidate the schedule.
    case ZRK_JOB_UNITS_HOURS: return 1;
    case ZRK_JOB_UNITS_DAYS: return ParseTimeOfDay(m_timeOfDay, &hour, &minute);
    case ZRK_JOB_UNITS_WEEKS:
        // Days run from 1 for Sunday to 7 for Saturday, one more than the numbers WeekdayOfDays
        // gives.
        return m_dayOfWeek >= 1 && m_dayOfWeek <= 7 && ParseTimeOfDay(m_timeOfDay, &hour, &minute);
    default: return 0;
    }
}

int ZRK_PeriodicJob::ResetAt(uint64_t now)
{
    // Cleared before anything can fail, so each failing return leaves 0, meaning that no start is
    // known.
    m_nextStart = 0;
    if (!ScheduleIsValid()) return 0;
    uint64_t next = 0;
    if (m_timeUnits == ZRK_JOB_UNITS_MINUTES || m_timeUnits == ZRK_JOB_UNITS_HOURS) {
        uint64_t unit = m_timeUnits == ZRK_JOB_UNITS_MINUTES ? TICKS_PER_MINUTE : TICKS_PER_HOUR;
        next = now + unit * m_timeValue;
    } else {
        int hour = 0, minute = 0;
        int64_t today = 0;
        // The result can be ignored because ScheduleIsValid has already accepted this text.
        ParseTimeOfDay(m_timeOfDay, &hour, &minute);
        if (!LocalDayOf(now, &today)) return 0;
        int64_t period = m_timeUnits == ZRK_JOB_UNITS_DAYS ? m_timeValue : 7LL * m_timeValue;
        int64_t day = today;
        // Days until the wanted weekday, 0 to 6. On a Wednesday (3) with m_dayOfWeek 2, Monday,
        // this is (2 - 1 - 3 + 7) % 7 = 5 days on. Adding 7 keeps the remainder from going
        // negative.
        if (m_timeUnits == ZRK_JOB_UNITS_WEEKS)
            day += (static_cast<int>(m_dayOfWeek) - 1 - WeekdayOfDays(today) + 7) % 7;
        if (!LocalToAbs(day, hour, minute, &next)) return 0;
        // Only a start that falls today can already be past. One equal to now counts as past too,
        // so a reset at the very moment of the start moves on by a whole period instead of leaving
        // the job due.
        if (day == today && next <= now && !LocalToAbs(today + period, hour, minute, &next)) return 0;
    }
    m_nextStart = next;
    return 1;
}

// The order of the tests sets which state wins: a disabled job shows "Disabled" even while its
// running flag is set.
void ZRK_PeriodicJob::BuildStatusString(char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return;
    uint64_t left = 0;
    if (!m_enabled) {
        ZRK_StrnCpy(buffer, "Disabled", size);
    } else if (m_running) {
        ZRK_StrnCpy(buffer, "Running", size);
    } else if (m_startNow) {
        // The next test may compute m_nextStart as a side effect; the date and time shown in the
        // last branch rely on that.
        ZRK_StrnCpy(buffer, "Starting", size);
    } else if (!CalcTimeLeft(&left)) {
        ZRK_StrnCpy(buffer, "Invalid schedule", size);
    } else {
        char date[ZRK_DATE_SIZE], time[ZRK_DATE_SIZE];
        ZRK_FormatLocalDate(m_nextStart, date, sizeof date);
        ZRK_FormatLocalTime(m_nextStart, time, sizeof time);
        ZRK_Format(buffer, size, "Every %u %s - next start %s %s", m_timeValue, UnitName(m_timeUnits, m_timeValue),
                   date, time);
    }
}

// Takes over the source's job id too, so a caller that must keep its own id sets it again
// afterwards. A job given itself as source is left alone and counts as success.
int ZRK_PeriodicJob::SetContent(const ZRK_PeriodicJob* source)
{
    if (!source) return 0;
    if (source != this) CopyFrom(*source);
    return 1;
}

// On failure obj may already hold part of the fields.
int ZRK_PeriodicJob::Serialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    int ok = obj->AddField("JobId", m_jobId, 0) && obj->AddField("JobName", m_jobName, 0) &&
             obj->AddField("Enabled", m_enabled, 0) && obj->AddField("Running", m_running, 0) &&
             obj->AddField("StartNow", m_startNow, 0) && obj->AddField("TimeUnits", m_timeUnits, 0) &&
             obj->AddField("TimeValue", m_timeValue, 0) && obj->AddField("DayOfWeek", m_dayOfWeek, 0) &&
             obj->AddField("TimeOfDay", m_timeOfDay, 0) && obj->AddField("StartMode", m_startMode, 0) &&
             obj->AddField("NextStart", m_nextStart, 0);
    if (!ok) return 0;
    // Written even when the job has no commands, because Deserialize keeps the present commands
    // when this child is missing.
    ZRK_ConfigObj* commands = obj->AddConfigObj("Commands");
    if (!commands) return 0;
    for (auto* item = m_commands.GetHead(); item; item = item->GetNext())
        if (!commands->AddField("CommandId", item->GetValue(), 0)) return 0;
    return 1;
}

int ZRK_PeriodicJob::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    // Reading goes into a copy of this job, so a failure halfway leaves the job itself untouched.
    ZRK_PeriodicJob job(*this);
    if (!obj->GetField("JobName", job.m_jobName, sizeof job.m_jobName)) return 0;
    if (!obj->GetField("TimeUnits", &job.m_timeUnits) || !obj->GetField("TimeValue", &job.m_timeValue)) return 0;
    // These fields are optional, so their results are ignored. The schedule is not checked either:
    // an impossible one is stored and is refused later by ScheduleIsValid.
    obj->GetField("JobId", &job.m_jobId);
    obj->GetField("Enabled", &job.m_enabled);
    obj->GetField("Running", &job.m_running);
    obj->GetField("StartNow", &job.m_startNow);
    obj->GetField("DayOfWeek", &job.m_dayOfWeek);
    obj->GetField("TimeOfDay", job.m_timeOfDay, sizeof job.m_timeOfDay);
    obj->GetField("StartMode", &job.m_startMode);
    obj->GetField("NextStart", &job.m_nextStart);
    ZRK_ConfigObj* commands = nullptr;
    if (obj->GetField("Commands", &commands)) {
        // Emptied first so that the stored list replaces the old commands instead of adding to
        // them; AddCommand drops repeated ids.
        job.m_commands.Clear();
        int ok = WPQ_ForEachField(commands, "CommandId", [&](ZRK_Field* field) {
            uint32_t id = 0;
            if (!WPQ_ReadU32(field, &id)) return 0;
            return job.AddCommand(id);
        });
        if (!ok) return 0;
    }
    CopyFrom(job);
    return 1;
}
