#pragma once
// Secrets (passwords) inside serialised objects: one child object holding the
// secret fields enciphered under the file key (ZRK_GetDck), so that neither a
// configuration file nor an export ever holds them in the clear. The one
// place that decides how secrets are stored.
#include <cstddef>
#include <cstdint>

class ZRK_ConfigObj;

class WPQ_Secret
{
  public:
    // Adds a child named childName to obj holding the given name/value pairs
    // (names[i], values[i], count pairs) enciphered. Empty values are kept
    // empty. 1 on success.
    static int Seal(ZRK_ConfigObj* obj, const char* childName, const char* const* names, const char* const* values,
                    size_t count);
    // Reads the child back: for each name found, its value is copied into
    // buffers[i] (sizes[i] bytes; a value that does not fit is refused and
    // the call fails). 0 when the child is missing or cannot be deciphered;
    // the buffers are then untouched. err gets the reason.
    static int Open(ZRK_ConfigObj* obj, const char* childName, const char* const* names, char* const* buffers,
                    const size_t* sizes, size_t count, uint32_t* err);
};
