/*
 * Reduces the status a derived class supplies through GetProcessStatus to a few reported codes,
 * using static tables that also work without an object.
 */
#include "ZRK_ProgressObj.h"

int ZRK_ProgressObj::IsProcessCompleted()
{
    return GetProcessStatus() == ZRK_STATUS_COMPLETED ? 1 : 0;
}

uint32_t ZRK_ProgressObj::GetRepStatus()
{
    return RepStatusOf(GetProcessStatus());
}

uint32_t ZRK_ProgressObj::RepStatusOf(uint32_t processStatus)
{
    switch (processStatus) {
    case ZRK_STATUS_COMPLETED: return 1;
    case ZRK_STATUS_IDLE: return 3;
    case ZRK_STATUS_RUNNING:
    case ZRK_STATUS_CANCELED:
    case ZRK_STATUS_COMPLETED_WITH_ERRORS: return 4;
    default: return 5;
    }
}

// Unlike RepStatusOf, 17 and 22 give 5 here instead of 4.
uint32_t ZRK_ProgressObj::NarrowRepStatusOf(uint32_t processStatus)
{
    switch (processStatus) {
    case ZRK_STATUS_COMPLETED: return 1;
    case ZRK_STATUS_IDLE: return 3;
    case ZRK_STATUS_RUNNING: return 4;
    default: return 5;
    }
}
