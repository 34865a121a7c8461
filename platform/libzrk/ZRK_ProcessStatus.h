#pragma once
// Command status codes: the one table of the programs, the protocol, the web
// pages, the threads and the progress objects. 1, 22 and 23 count as
// success.
#include <cstdint>

enum : uint32_t {
    ZRK_STATUS_FAILED = 0,
    ZRK_STATUS_COMPLETED = 1,
    ZRK_STATUS_IDLE = 10,
    ZRK_STATUS_RUNNING = 11,
    ZRK_STATUS_PAUSED = 12,
    ZRK_STATUS_PENDING = 14,
    ZRK_STATUS_CANCELED = 17,
    ZRK_STATUS_COMPLETED_WITH_ERRORS = 22,
    ZRK_STATUS_COMPLETED_TASK = 23, // a server task's end that status texts show as completed
    ZRK_STATUS_ABORTED = 24,
};

// The readable name of a status, as status lists and mails show it: "Failed"
// (0, 24), "Completed" (1, 22, 23), "Idle", "Running", "Paused", "Pending",
// "Canceled", and "INV" for any other code.
const char* ZRK_GetStatusText(uint32_t status);
