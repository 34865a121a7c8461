#pragma once
// Keys typed at the console of a program that runs in a terminal (the
// server's console mode ends on Esc).
//
// While standard input is a terminal, the first call switches it to reading
// key by key without echo (Ctrl-C still interrupts); the terminal's settings
// come back when the process exits or ZRK_RestoreConsole is called. Without
// a terminal (a service, a pipe, /dev/null) no key is ever available.
//
// Threads: one thread reads the keys.

// The byte of the Esc key, which ends a console wait.
constexpr int ZRK_KEY_ESC = 27;

// 1 when a key is waiting; never blocks.
int ZRK_KbHit();
// The next key's byte (0 to 255); waits for one while standard input is a
// terminal; -1 without a terminal or at its end.
int ZRK_GetChar();
// Gives the terminal its settings back; nothing when they were not changed.
void ZRK_RestoreConsole();
