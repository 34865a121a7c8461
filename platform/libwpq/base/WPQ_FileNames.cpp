/*
 * Shortens a name by length alone, scanning back from its end.
 */
#include "base/WPQ_FileNames.h"

size_t WPQ_NameWithoutVersion(const char* name, size_t length)
{
    size_t end = length;
    for (;;) {
        size_t digits = 0;
        while (digits < end && name[end - 1 - digits] >= '0' && name[end - 1 - digits] <= '9')
            ++digits;
        // "<something>.<digits>": the dot neither first nor missing.
        if (digits == 0 || digits + 1 >= end || name[end - 1 - digits] != '.') return end;
        // "libz.so.1.2" goes from 11 to 9, then to 7, where no digit is left.
        end -= digits + 1;
    }
}
