/*
 * Runs the owner's WorkerRun on this thread and returns 0 whatever came of it.
 */
#include "actions/ZRK_ClsProcW.h"

#include "actions/ZRK_ClsProc.h"

uint32_t ZRK_ClsProcW::ThreadFunc()
{
    m_owner->WorkerRun(this);
    return 0;
}
