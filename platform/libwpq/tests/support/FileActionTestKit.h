#pragma once
// Test support for file actions: scratch trees, file contents and metadata.
#include "WPQ_TestPaths.h"
#include "ZRK_SafeDir.h"
#include "ZRK_Time.h"
#include "actions/WPQ_FileCopier.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace FileActionTestKit
{

inline struct stat Lstat(const std::string& path)
{
    struct stat st {
    };
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

inline bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

inline tagWPQ_FILE_EXPECT ExpectOf(const std::string& path)
{
    struct stat st = Lstat(path);
    return tagWPQ_FILE_EXPECT{uint64_t(st.st_size), ZRK_TimespecToAbsTime(st.st_mtim)};
}

// Names in a folder (not "." and ".."), sorted.
inline std::set<std::string> List(const std::string& dir)
{
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
    closedir(d);
    return names;
}

inline ZRK_SafeDir OpenDir(const std::string& path)
{
    ZRK_SafeDir dir;
    uint32_t err = 0;
    EXPECT_EQ(dir.Open(path.c_str(), nullptr, &err), 1) << path << " err " << err;
    return dir;
}

// Sets a file's modification and access time to a fixed moment.
inline void SetTimes(const std::string& path, time_t seconds, long nanoseconds)
{
    struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace FileActionTestKit
