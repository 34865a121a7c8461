#pragma once
// The news of one input's scan task, copied by an engine thread when the
// task starts or ends and handed to the GUI thread through the window's
// event queue. The producer allocates it with new, the consumer deletes it.
#include <cstdint>

struct tagZRK_SCAN_TASK_EVENT {
    char path[4096];    // the input's path
    uint32_t status;    // the task's status; 1 completed
    uint32_t errorCode; // ZRK_SCAN_TASK_CANCELED for a stopped input
    uint32_t kind;      // ZRK_SCAN_TASK_STARTED or ZRK_SCAN_TASK_ENDED
};
