#pragma once
// What the programs this process starts inherit of its Linux capabilities.
//
// A process that holds capabilities without being root (the server as its
// account: those of its unit, or those kept when root started it on the
// account's folder) must pass none of them on: a program it runs for a
// client (a custom command, a helper) would otherwise act on every file of
// the host. Under the kernel's rules a program started by an account other
// than root gets only its ambient set and what its inheritable set shares
// with the file's own; with no_new_privs the file's own capabilities and
// set-id bits give nothing. So clearing the ambient and inheritable sets of
// the thread that starts a program is enough; the thread keeps its
// permitted and effective sets for its own work.
//
// A program started by root gets every capability of the bounding set
// whatever this function does: root's own programs are root's.
//
// Threads: the sets are the calling thread's; a thread made afterwards
// inherits them. Call it on every thread that starts a program, right
// before it does, or once before any thread exists.
#include <cstdint>

// Clears the calling thread's ambient and inheritable capability sets.
// 1 on success (also when they were empty); 0 with err (the system's code).
int ZRK_ClearInheritedCapabilities(uint32_t* err);
