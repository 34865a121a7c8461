/*
 * Runs a derived class's ThreadFunc on one std::thread and coordinates its start and end through
 * two events and an atomic status. Lock prepares the events and starts Run; Run keeps the result
 * and signals the end; Unlock requests the stop, waits, joins and makes the object startable
 * again. Lock tests and sets the status in separate steps, so it relies on a single owning thread.
 */
#include "ZRK_ThreadObj.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"

#include <cinttypes>
#include <exception>
#include <new>
#include <system_error>

ZRK_ThreadObj::ZRK_ThreadObj(int needsCom) : m_waitObject(nullptr), m_stopEvent(nullptr), m_needsCom(needsCom)
{
    m_valid = 0;
    // Starts set, so Wait returns at once before the first Lock.
    m_waitObject = new (std::nothrow) ZRK_Event(1, 1);
    m_stopEvent = new (std::nothrow) ZRK_Event(1, 0);
    if (!ZRK_IsCreated(m_waitObject) || !ZRK_IsCreated(m_stopEvent)) return;
    m_valid = 1;
}

ZRK_ThreadObj::~ZRK_ThreadObj()
{
    if (m_thread.joinable()) {
        // The derived part is already gone: only the join is left to do, since a
        // std::thread destroyed while joinable ends the process.
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING,
                                                  "ZRK_ThreadObj: worker still running at destruction.");
        if (m_stopEvent) m_stopEvent->Set();
        m_thread.join();
    }
    delete m_stopEvent;
    delete m_waitObject;
}

int ZRK_ThreadObj::Lock(uint32_t* err)
{
    // The events are tested themselves: a derived worker sets the valid flag
    // of this part on its own, after its constructor.
    if (!IsValidObject() || !ZRK_IsCreated(m_waitObject) || !ZRK_IsCreated(m_stopEvent)) {
        if (err) *err = ZRK_ERR_INTERNAL;
        return 0;
    }
    if (m_status.load() == ZRK_THREAD_RUNNING) {
        if (err) *err = ZRK_ERR_ALREADY_RUNNING;
        return 0;
    }
    // Both events are manual-reset and still set from the last run. They are cleared before the
    // thread exists: a later Reset could erase the end signal of a quick worker.
    m_stopEvent->Reset();
    m_waitObject->Reset();
    m_status.store(ZRK_THREAD_RUNNING);
    try {
        m_thread = std::thread(&ZRK_ThreadObj::Run, this);
    } catch (const std::system_error& e) {
        m_status.store(ZRK_THREAD_IDLE);
        // Undoes the Reset above; otherwise Wait would block for a worker that never started.
        m_waitObject->Set();
        if (err) *err = ZRK_ErrorFromErrno(e.code().value());
        return 0;
    }
    return 1;
}

void ZRK_ThreadObj::Run()
{
    // Stays the exit code when ThreadFunc throws.
    uint32_t code = 0xFFFFFFFF;
    try {
        code = ThreadFunc();
    } catch (const std::exception& e) {
        // Nothing may leave a thread by an exception: it would end the process.
        if (GetReportThreadErrors())
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ThreadObj: worker failed - %s", e.what());
    } catch (...) {
        if (GetReportThreadErrors())
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ThreadObj: worker failed.");
    }
    // Stored before the event is set, so whoever Wait releases reads this run's code.
    m_exitCode.store(code);
    m_waitObject->Set();
}

int ZRK_ThreadObj::Unlock(const char* caller)
{
    if (!caller) caller = "ZRK_ThreadObj";
    if (!m_thread.joinable()) return 0;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: a worker cannot stop itself.", caller);
        return 0;
    }
    m_stopEvent->Set();
    const uint32_t timeout = GetThreadExitTimeout();
    int inTime = 1;
    if (m_waitObject->Wait(timeout) != ZRK_WAIT_OK) {
        inTime = 0;
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_WARNING, "%s: worker thread did not stop within %" PRIu32 " ms; waiting for it.", caller,
            timeout);
    }
    // Joins even in time, because Run may still be returning after its Set. Lock may assign
    // m_thread again only once it is joined.
    m_thread.join();
    m_status.store(ZRK_THREAD_IDLE);
    return inTime;
}

uint32_t ZRK_ThreadObj::Wait(uint32_t ms)
{
    if (!ZRK_IsCreated(m_waitObject)) return 0;
    return m_waitObject->Wait(ms);
}
