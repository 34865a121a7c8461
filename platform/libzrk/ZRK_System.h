#pragma once
// Facts about this computer and process.
#include <cstdint>

// Writes this computer's host name into buffer (size bytes). 0, with an empty
// buffer, when it cannot be read or does not fit. A change of the name is
// seen within a second.
int ZRK_GetHostName(char* buffer, uint32_t size);

// The name of the user this process runs as (its effective uid); a uid
// without an account gives its number. 0, with an empty buffer, when the name
// does not fit.
int ZRK_GetUserName(char* buffer, uint32_t size);
// The account name of uid, or its number when it has none; 0 when it does not fit.
int ZRK_GetUserNameOf(uint32_t uid, char* buffer, uint32_t size);

// The id of this process.
uint32_t ZRK_GetProcId();

// Platform start-up of every program, called first by main with -1 (all
// services): a write to a closed pipe or socket ends with an error instead of
// killing the process, and text handling follows the user's locale for
// character types (file names stay bytes). OpenSSL is told to leave its
// tables to the process's exit (no clean-up handler of its own). Freed heap
// is kept (up to 128 MB) for the next large set of objects instead of being
// given back and faulted in again. 1 on success.
int ZRK_InitSystem(uint32_t flags);
// Gives the freed memory of every heap of the process back to the system:
// the heap kept by ZRK_InitSystem's rule and the heaps of threads (the
// allocator makes one per thread that allocates at once, up to eight a
// core, and keeps what they free). Called after a large set of objects has
// gone for good (closed results, a finished analysis). Walks every heap:
// some milliseconds a gigabyte; any thread.
void ZRK_ReleaseFreedMemory();

// Blocks the calling thread for at least milliseconds.
void ZRK_Sleep(uint32_t milliseconds);
// The number of processors this process may run on (at least 1).
uint32_t ZRK_GetCpuCount();
// Physical memory in bytes: the total, and what is available to start new
// work without swapping (MemAvailable). 1 on success; 0 with err when the
// kernel's figures cannot be read.
int ZRK_GetMemoryStatus(uint64_t* total, uint64_t* available, uint32_t* err);
// This process's memory in bytes: what it holds in physical memory (resident)
// and its whole address space (virtualSize); either may be null. 1 on
// success; 0 with err when the kernel's figures cannot be read.
int ZRK_GetMemoryUsage(uint64_t* resident, uint64_t* virtualSize, uint32_t* err);
// The full path of the running program. 0 when it cannot be read or does not fit.
int ZRK_GetExeFileName(char* buffer, uint32_t size);
// 1: the desktop's own style draws the widgets (always so on this system, so
// the plain-look style sheets meant for an unstyled desktop are not applied).
int ZRK_IsGuiThemed();

// Copy flags whose work needs rights beyond the file owner's (2 owner,
// 8 access control lists) are checked against the process's Linux
// capabilities: CAP_CHOWN for owners, CAP_FOWNER for access lists of files
// the user does not own. Extended attributes (0x20) need none for the user
// name space; a copy that may not set another one reports that file. Nothing
// is raised (no setuid): 1 when every right the flags need is held;
// otherwise a warning names what is missing and 0 is returned with err
// EPERM. Callers go on either way; the copies then report each file they
// could not complete.
int ZRK_ElevatePermissions(uint32_t copyFlags, uint32_t* err);
