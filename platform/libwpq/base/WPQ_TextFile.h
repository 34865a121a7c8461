#pragma once
// Writing a text report file (logs saved as text): the one place that opens,
// fills and checks such a file. fill(FILE*) writes the lines; a write error
// anywhere, or a failed close, fails the whole call.
#include "ZRK_Error.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

template <class F> int WPQ_WriteTextFile(const char* file, uint32_t* err, F&& fill)
{
    uint32_t unused = 0;
    uint32_t& error = err ? *err : unused;
    if (!file || !file[0]) {
        error = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    FILE* out = fopen(file, "w");
    if (!out) {
        error = ZRK_ErrorFromErrno();
        return 0;
    }
    fill(out);
    int failed = ferror(out);
    int saved = errno;
    if (fclose(out) != 0 || failed) {
        error = ZRK_ErrorFromErrno(failed && saved ? saved : (errno ? errno : EIO));
        return 0;
    }
    return 1;
}
