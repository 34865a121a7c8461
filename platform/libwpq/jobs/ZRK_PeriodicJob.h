#pragma once
// One periodic job of the server: a set of classification commands started on
// a schedule (every N minutes, hours, days or weeks; days and weeks at a local
// time of day "HH:MM", weeks on a day of the week).
//
// Timing contract. The job keeps the absolute time of its next start (100-ns
// ticks since 1601 UTC). Reset() computes it from the current time:
//   minutes, hours  now + N units (elapsed time, so a daylight-saving change
//                   never stretches or shortens an interval);
//   days            today at HH:MM local time when that is still ahead, else
//                   the day N days on at HH:MM;
//   weeks           the next day of the week at HH:MM; on that day itself the
//                   time still ahead today, else N weeks on.
// Local times are read in the process's time zone (TZ). A time of day that a
// clock change skips runs at the same offset after the change (02:30 on a
// spring-forward day runs at 03:30); one that occurs twice runs at its first
// occurrence only. CalcTimeLeft gives whole seconds rounded up, so 0 means the
// start time has been reached.
//
// Ownership: the job owns its scheduled-command list. Copies are deep. Not
// thread-safe: the holder of the job list serialises access.
#include "ZRK_ConfigObj.h"
#include "ZRK_DateRecord.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

enum : uint32_t {
    ZRK_JOB_UNITS_MINUTES = 1,
    ZRK_JOB_UNITS_HOURS = 2,
    ZRK_JOB_UNITS_DAYS = 3,
    ZRK_JOB_UNITS_WEEKS = 4,
};

enum : uint32_t {
    ZRK_JOB_START_SEQUENTIAL = 0,
    ZRK_JOB_START_PARALLEL = 1,
};

class ZRK_PeriodicJob : public ZRK_Object
{
  public:
    // A new job: enabled, daily at "00:00", Monday, sequential, no commands,
    // no next start computed yet. A null name gives an empty name.
    explicit ZRK_PeriodicJob(const char* name = nullptr);
    ZRK_PeriodicJob(const ZRK_PeriodicJob& other);
    ZRK_PeriodicJob& operator=(const ZRK_PeriodicJob& other);
    ~ZRK_PeriodicJob() override;

    int IsEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }
    int IsRunning() const { return m_running; }
    void SetRunning(int running) { m_running = running; }
    int GetStartNow() const { return m_startNow; }
    void SetStartNow(int startNow) { m_startNow = startNow; }
    uint32_t GetJobId() const { return m_jobId; }
    void SetJobId(uint32_t id) { m_jobId = id; }
    const char* GetJobName() const { return m_jobName; }
    void SetJobName(const char* name) { ZRK_SetText(m_jobName, name); }
    uint32_t GetTimeUnits() const { return m_timeUnits; }
    void SetTimeUnits(uint32_t units) { m_timeUnits = units; }
    uint32_t GetTimeValue() const { return m_timeValue; }
    void SetTimeValue(uint32_t value) { m_timeValue = value; }
    uint32_t GetDayOfWeek() const { return m_dayOfWeek; }
    void SetDayOfWeek(uint32_t day) { m_dayOfWeek = day; }
    const char* GetTimeOfDay() const { return m_timeOfDay; }
    void SetTimeOfDay(const char* text) { ZRK_SetText(m_timeOfDay, text); }
    uint32_t GetStartMode() const { return m_startMode; }
    void SetStartMode(uint32_t mode) { m_startMode = mode; }
    // Absolute time of the next start; 0 while none has been computed.
    uint64_t GetNextStart() const { return m_nextStart; }

    ZRK_List<uint32_t>* GetScheduledCommands() { return &m_commands; }
    // Schedules a command once (a second add of the same id changes nothing).
    // 1 when the job holds it; 0 when it could not be added.
    int AddCommand(uint32_t commandId);
    // Removes the first item of that id; 1 also when there was none.
    int DeleteCommand(uint32_t commandId);
    int IsCommandScheduled(uint32_t commandId);
    int DeleteAllCommands();

    // 1 when the job is due now (its time left is 0).
    int IsReady();
    // Seconds since midnight of a time of day.
    static uint64_t CalcAbsTime(const tagZRK_TIME* time);

    // 1 with the seconds left until the next start (0 when due); 0 when the
    // schedule is invalid. Computes the next start first when there is none.
    int CalcTimeLeft(uint64_t* timeLeft);
    // Computes the next start from now; 0 (next start cleared) when the
    // schedule is invalid: units not 1-4, value 0, a bad "HH:MM", a bad day.
    int Reset();
    // The same with the current time given (absolute time).
    int CalcTimeLeftAt(uint64_t now, uint64_t* timeLeft);
    int ResetAt(uint64_t now);

    // A one-line state for lists: "Disabled", "Running", "Starting",
    // "Invalid schedule" or "Every ... - next start YYYY/MM/DD HH:MM:SS".
    void BuildStatusString(char* buffer, uint32_t size);

    // Takes over every field of the source, its next start and its commands.
    int SetContent(const ZRK_PeriodicJob* source);
    // Writes the job's fields and commands into obj; 1 on success.
    int Serialize(ZRK_ConfigObj* obj);
    // Reads a job written by Serialize. All or nothing: on 0 (a missing name
    // or time units, an unreadable command list) the job is unchanged.
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    void CopyFrom(const ZRK_PeriodicJob& other);
    int ScheduleIsValid() const;

    int m_enabled = 1;
    int m_running = 0;
    int m_startNow = 0;
    uint32_t m_jobId = 0xFFFFFFFF;
    char m_jobName[ZRK_NAME_SIZE] = {};
    uint32_t m_timeUnits = ZRK_JOB_UNITS_DAYS;
    uint32_t m_timeValue = 1;
    uint32_t m_dayOfWeek = 2;
    char m_timeOfDay[ZRK_NAME_SIZE] = "00:00";
    uint32_t m_startMode = ZRK_JOB_START_SEQUENTIAL;
    uint64_t m_nextStart = 0;
    ZRK_List<uint32_t> m_commands;
};
