/*
 * Maps a status code to a fixed English word; several codes share one, so the text cannot be
 * turned back into its code. The strings are literals and need no freeing.
 */
#include "ZRK_ProcessStatus.h"

const char* ZRK_GetStatusText(uint32_t status)
{
    switch (status) {
    case ZRK_STATUS_FAILED:
    case ZRK_STATUS_ABORTED: return "Failed";
    case ZRK_STATUS_COMPLETED:
    case ZRK_STATUS_COMPLETED_WITH_ERRORS:
    case ZRK_STATUS_COMPLETED_TASK: return "Completed";
    case ZRK_STATUS_IDLE: return "Idle";
    case ZRK_STATUS_RUNNING: return "Running";
    case ZRK_STATUS_PAUSED: return "Paused";
    case ZRK_STATUS_PENDING: return "Pending";
    case ZRK_STATUS_CANCELED: return "Canceled";
    default: return "INV";
    }
}
