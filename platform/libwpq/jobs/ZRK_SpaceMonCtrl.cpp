/*
 * Runs the rounds that turn measurements into commands and notices. ThreadFunc paces the rounds
 * and passes the wall-clock time to RunOnce, which checks the due monitors while holding the
 * list's ready event, then hands copies to CarryOut. CarryOut calls the derived class and reports
 * what failed.
 */
#include "jobs/ZRK_SpaceMonCtrl.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"

#include <memory>
#include <utility>
#include <vector>

ZRK_SpaceMonCtrl::ZRK_SpaceMonCtrl(ZRK_SpaceMonList* monitors) : m_monitors(monitors)
{
    if (!monitors) m_valid = 0;
}

// The thread calls methods that are pure virtual here, so it must have ended before the derived
// part is destroyed.
ZRK_SpaceMonCtrl::~ZRK_SpaceMonCtrl() = default;

int ZRK_SpaceMonCtrl::StartProcess(uint32_t roundMs, uint32_t* err)
{
    // A period of 0 would make the wait step in ThreadFunc 0 as well, and the loop would spin.
    m_roundMs = roundMs ? roundMs : 1;
    return Lock(err);
}

int ZRK_SpaceMonCtrl::StopAll()
{
    if (GetStatus() != ZRK_THREAD_RUNNING) return 1;
    return Unlock(__FILE__);
}

uint32_t ZRK_SpaceMonCtrl::ThreadFunc()
{
    // The stop event is tested in steps of at most 100 ms, also between rounds.
    // Rounds are paced on the clock that only moves forward; each round
    // judges its monitors at the wall-clock time.
    uint64_t nextRound = 0;
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        const uint64_t now = ZRK_MonotonicMs();
        if (now >= nextRound) {
            RunOnce(ZRK_GetAbsTime());
            // Counted from the start of the round. With a period of 250 ms and steps of 100 ms, a
            // short round is followed by the next after about 300 ms; rounds missed during a long
            // one are not made up.
            nextRound = now + m_roundMs;
        }
        uint32_t step = m_roundMs < 100 ? m_roundMs : 100;
        if (GetStopEvent()->Wait(step) == ZRK_WAIT_OK) break;
    }
    return 0;
}

uint32_t ZRK_SpaceMonCtrl::RunOnce(uint64_t now)
{
    // Measure under the list's lock, act on copies after it.
    std::vector<std::pair<std::unique_ptr<ZRK_SpaceMon>, std::unique_ptr<ZRK_SpaceMonAction>>> due;
    ZRK_Event* ready = m_monitors->GetReady();
    ready->Wait(ZRK_INFINITE);
    for (auto* item = m_monitors->GetHead(); item; item = item->GetNext()) {
        ZRK_SpaceMon* monitor = item->GetValue();
        if (!monitor->IsCheckDue(now)) continue;
        // Holds pointers to the monitor's own actions, so it is used only until the ready event is
        // given back.
        ZRK_List<ZRK_SpaceMonAction*> actions;
        monitor->Check(now, &actions);
        for (auto* action = actions.GetHead(); action; action = action->GetNext())
            due.emplace_back(std::make_unique<ZRK_SpaceMon>(*monitor),
                             std::make_unique<ZRK_SpaceMonAction>(*action->GetValue()));
    }
    ready->Set();
    for (auto& [monitor, action] : due)
        CarryOut(monitor.get(), action.get());
    return static_cast<uint32_t>(due.size());
}

// The action is already marked as triggered, so a failure here is not retried in the next round;
// it waits for the repeat interval or for the condition to clear and return.
void ZRK_SpaceMonCtrl::CarryOut(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action)
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_INFO, "Disk Space Monitor - %s: %s", monitor->GetPath(),
                                              action->GetRepStatusString());
    if (action->GetExecuteCommand()) {
        int done = action->GetCommandType() == ZRK_SPACE_CMD_NAMED ? ExecuteCommand(monitor, action)
                                                                   : ExecuteDefaultCommand(monitor, action);
        if (!done)
            ZRK_GetReportFunction(__FILE__, __LINE__)(
                ZRK_LEVEL_ERROR, "ZRK_SpaceMonCtrl: cannot run the command of monitor - %s", monitor->GetPath());
    }
    // Independent of the command: the notice is sent even when the command failed.
    if (action->GetSendEmail() && !SendEmailNotice(monitor, action))
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_SpaceMonCtrl: cannot send the notice of monitor - %s", monitor->GetPath());
}
