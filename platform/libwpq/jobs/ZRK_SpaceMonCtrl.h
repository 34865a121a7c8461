#pragma once
// The space-monitor thread: it measures every enabled monitor of a list when
// its frequency says so and carries out the actions whose condition has just
// become true (or is due to repeat).
//
// What an action does is the program's: a derived class runs the monitor's
// default classification command (command type 0), a named command (type 1)
// and sends the e-mail notice. They are called on the monitor thread with
// copies of the monitor and the action, after the list's ready event has been
// given back, so a slow command start never blocks the agents that edit the
// list. Their results (1 done, 0 failed) are only reported.
//
// Threads: StartProcess and StopAll belong to the owner; RunOnce is the body
// of one round and may also be called directly while the thread is stopped.
// A derived class calls StopAll in its destructor.
#include "ZRK_ThreadObj.h"
#include "jobs/ZRK_SpaceMonList.h"

#include <cstdint>

class ZRK_SpaceMonCtrl : public ZRK_ThreadObj
{
  public:
    // The list stays the caller's and must outlive the control.
    explicit ZRK_SpaceMonCtrl(ZRK_SpaceMonList* monitors);
    ~ZRK_SpaceMonCtrl() override;

    // Starts the thread, which makes a round every roundMs milliseconds.
    int StartProcess(uint32_t roundMs, uint32_t* err);
    int StopAll();

    // One round at now: measures the due monitors and carries out the due
    // actions; returns the number of actions carried out.
    uint32_t RunOnce(uint64_t now);

    virtual int ExecuteDefaultCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) = 0;
    virtual int ExecuteCommand(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) = 0;
    virtual int SendEmailNotice(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action) = 0;

  protected:
    uint32_t ThreadFunc() override;

  private:
    void CarryOut(ZRK_SpaceMon* monitor, ZRK_SpaceMonAction* action);

    ZRK_SpaceMonList* m_monitors;
    uint32_t m_roundMs = 1000;
};
