#pragma once
// What a file name says about the file's kind, decided once for the module
// lookups and the extension classes.
#include <cstddef>

// The length of name (length bytes) without its version suffix: the
// components of digits alone after its last dots ("libz.so.1.2.13" ->
// "libz.so", "kubectl.1.31" -> "kubectl"). Numbers there count releases, not
// kinds of file, so they are no extension. A name that is nothing but such a
// component (".1", "2024") keeps it.
size_t WPQ_NameWithoutVersion(const char* name, size_t length);
