#pragma once
// A scratch tree of real files for the rule tests, and views of its entries
// filled the way the scanner fills them (lstat/statx, the attribute table).
#include "ZRK_Time.h"
#include "base/WPQ_FileAttributes.h"
#include "rules/WPQ_FileView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ruletest
{

// A view with its own copies of the texts it points to; built in place and
// never copied, so the view's pointers stay valid.
struct FileRecord {
    explicit FileRecord(const std::string& path);
    FileRecord(const FileRecord&) = delete;
    FileRecord& operator=(const FileRecord&) = delete;

    std::string dir;
    std::string name;
    WPQ_FileView view;

    const WPQ_FileView* operator->() const { return &view; }
    const WPQ_FileView& operator*() const { return view; }
};

// A fresh folder under $VANDRA_HOME (or /tmp). Never returns an empty path:
// a test that could not make its folder stops the program rather than write
// its files elsewhere.
inline std::string MakeTempDir(const char* tag)
{
    const char* home = getenv("VANDRA_HOME");
    std::string base = home && *home ? home : "/tmp";
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = base + "/" + tag + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        fprintf(stderr, "cannot make a scratch folder under %s\n", base.c_str());
        abort();
    }
    return pattern;
}

inline void RemoveTree(const std::string& dir)
{
    if (dir.empty()) return;
    std::string command = "rm -rf '" + dir + "'";
    if (system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
}

inline void SetTimes(const std::string& path, time_t access, time_t modification)
{
    struct timespec times[2] = {{access, 0}, {modification, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Local time of a day `daysAgo` days before today at hh:mm:ss.
inline time_t LocalTimeAgo(int daysAgo, int hh, int mm, int ss)
{
    time_t now = time(nullptr);
    struct tm parts {
    };
    localtime_r(&now, &parts);
    parts.tm_mday -= daysAgo;
    parts.tm_hour = hh;
    parts.tm_min = mm;
    parts.tm_sec = ss;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// A view of path as the scanner would fill it.
inline FileRecord::FileRecord(const std::string& path)
{
    FileRecord& r = *this;
    size_t slash = path.rfind('/');
    r.dir = path.substr(0, slash);
    r.name = path.substr(slash + 1);
    struct statx sx {
    };
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx), 0) << path;
    WPQ_SetFileViewPath(&r.view, r.dir.c_str(), r.name.c_str());
    r.view.size = sx.stx_size;
    r.view.allocated = sx.stx_blocks * 512;
    r.view.accessTime = ZRK_UnixToAbsTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    r.view.modificationTime = ZRK_UnixToAbsTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    r.view.creationTime = (sx.stx_mask & STATX_BTIME) ? ZRK_UnixToAbsTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                      : r.view.modificationTime;
    struct stat st {
    };
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    r.view.attributes = ZRK_GetFileAttributes(st, path.c_str(), -1);
    r.view.uid = sx.stx_uid;
}

} // namespace ruletest
