/*
 * Works out the path a report is saved under, from the user's value and the file extension of the
 * format. Build and BuildConfined both empty path first, settle on a folder or a file, and turn to
 * NewNameIn when the value names no file. Only Build makes folders, and only for an empty value;
 * the report file itself is not created here.
 */
#include "writers/WPQ_ReportFileName.h"

#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "base/WPQ_Paths.h"
#include "writers/WPQ_ReportWriter.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

int WPQ_ReportFileName::IsFolder(const char* path)
{
    struct stat st;
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int WPQ_ReportFileName::NewNameIn(const char* folder, const char* extension, char* path, uint32_t size)
{
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    char stamp[64];
    strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    // Tries at most 9999 names for one second, then gives up with 0. If the name ending in
    // 20261214_134559_1 exists, the next try ends in _2.
    for (uint32_t n = 1; n < 10000; ++n) {
        if (!ZRK_Format(path, size, "%s/vandra_report_%s_%u.%s", folder, stamp, n, extension)) return 0;
        if (access(path, F_OK) != 0) return 1;
    }
    return 0;
}

int WPQ_ReportFileName::Build(uint32_t format, const char* value, const char* defaultFolder, char* path, uint32_t size,
                              int* manage)
{
    if (!path || size == 0) return 0;
    path[0] = 0;
    if (manage) *manage = 0;
    const char* extension = WPQ_ReportWriter::GetFileExtension(format);
    if (!*extension) return 0;
    char folder[4096];
    if (!value || !*value) {
        if (defaultFolder && *defaultFolder) {
            if (!ZRK_StrCpyWhole(folder, defaultFolder, sizeof folder)) return 0;
        } else {
            char data[4096];
            if (!WPQ_Paths::GetDataDir(data, sizeof data) || !ZRK_Format(folder, sizeof folder, "%s/reports", data))
                return 0;
        }
        unsigned int err = 0;
        if (!WPQ_Paths::MakeDirs(folder, &err)) return 0;
    } else if (IsFolder(value)) {
        if (!ZRK_StrCpyWhole(folder, value, sizeof folder)) return 0;
    } else {
        // The value is taken as it stands: no extension is added, no parent folder is made, and
        // manage stays 0.
        return ZRK_StrCpyWhole(path, value, size);
    }
    if (!NewNameIn(folder, extension, path, size)) return 0;
    if (manage) *manage = 1;
    return 1;
}

int WPQ_ReportFileName::BuildConfined(uint32_t format, const char* value, const char* folder, char* path, uint32_t size)
{
    if (!path || size == 0) return 0;
    path[0] = 0;
    const char* extension = WPQ_ReportWriter::GetFileExtension(format);
    char base[4096];
    if (!*extension || !folder || !ZRK_NormalizePath(folder, base, sizeof base, 1)) return 0;
    if (!value || !*value) return NewNameIn(base, extension, path, size);
    if (!strchr(value, '/')) {
        // A plain name: the folder's file of that name.
        return ZRK_ValidateFileName(value) && ZRK_Format(path, size, "%s/%s", base, value);
    }
    char full[4096], dir[4096];
    // Both paths are compared in normal form. With folder /srv/out, the value /srv/out/a.txt has
    // the directory /srv/out and is accepted, while /srv/out/sub/a.txt has /srv/out/sub and is
    // refused.
    if (!ZRK_NormalizePath(value, full, sizeof full, 1)) return 0;
    if (strcmp(full, base) == 0) return NewNameIn(base, extension, path, size);
    // ".." stays in a normal form, so a path through it never matches.
    if (!ZRK_GetDirName(full, dir, sizeof dir) || strcmp(dir, base) != 0 || !ZRK_StrCpyWhole(path, full, size)) {
        path[0] = 0;
        return 0;
    }
    return 1;
}
