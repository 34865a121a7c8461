#pragma once
// Facts about this computer and process.
#include <cstdint>

// Writes this computer's host name into buffer (size bytes). 0, with an empty
// buffer, when it cannot be read or does not fit.
int ZRK_GetHostName(char* buffer, uint32_t size);

// The id of this process.
uint32_t ZRK_GetProcId();
