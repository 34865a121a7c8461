#pragma once
// Small real trees for the engine tests: files with set sizes and times, and
// helpers that ask find and du for the reference figures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/ZRK_ClsManager.h"

// Writes size bytes to path (parents made) and sets its access and
// modification times (Unix seconds; 0 keeps the current time).
inline void EngineWriteFile(const std::string& path, size_t size, time_t mtime = 0, time_t atime = 0)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    std::string data(size, 'x');
    ASSERT_EQ(write(fd, data.data(), size), ssize_t(size));
    close(fd);
    if (mtime) {
        struct timespec ts[2] = {{atime ? atime : mtime, 0}, {mtime, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW), 0);
    }
}

// dirs x files files of assorted names (extensions the default module knows
// and does not) and sizes in root, spread over five top folders.
inline void EngineWriteAssortedTree(const std::string& root, int dirs, int files)
{
    static const char* const exts[] = {"pdf", "jpg", "txt", "zzq", "", "tar.gz", "MP3", "c"};
    for (int d = 0; d < dirs; ++d) {
        std::string dir = root + "/d" + std::to_string(d % 5) + "/s" + std::to_string(d);
        for (int f = 0; f < files; ++f) {
            const char* ext = exts[(d + f) % 8];
            std::string name = "f" + std::to_string(f) + (*ext ? std::string(".") + ext : "");
            EngineWriteFile(dir + "/" + name, size_t((d * 131 + f * 17) % 3000));
        }
    }
}

// A fresh world-readable folder under /tmp (tests that drop privileges need
// one that nobody can reach, which the build tree may not be).
inline std::string EngineTempDir()
{
    char tmpl[] = "/tmp/vandra-engine-XXXXXX";
    char* dir = mkdtemp(tmpl);
    EXPECT_NE(dir, nullptr);
    chmod(tmpl, 0755);
    return tmpl;
}

// The output of a shell command (trimmed).
inline std::string EngineShell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Runs a command to its end on a manager; the final status.
inline uint32_t EngineRun(ZRK_ClsManager& manager, ZRK_ClsCommand& command)
{
    if (!manager.Init(&command) || !manager.StartProcess()) return 0xFFFFFFFF;
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    manager.StopProcess(0);
    return manager.GetProcessStatus();
}

// "group/sub/class count bytes" lines of a results tree, sorted.
inline void EngineDumpGroup(ZRK_ClsResultsGroup* group, const std::string& prefix, std::vector<std::string>* out)
{
    std::string path = prefix + group->GetGroupName() + "/";
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->push_back(path + it->GetValue()->GetClassName() + " " + std::to_string(it->GetValue()->GetFileCount()) +
                       " " + std::to_string(it->GetValue()->GetTotalSize()));
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        EngineDumpGroup(it->GetValue(), path, out);
}

// Every file of the report as "<class> <folder>/<name> <size> <owner>",
// sorted: what a reader of its file lists sees, whatever the order in which
// threads added the files.
inline void EngineListGroup(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, std::vector<std::string>* out)
{
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext()) {
        ZRK_FilePoolEx* pool = it->GetValue()->GetFilePool();
        for (uint32_t i = 0; i < pool->GetFileCount(); ++i) {
            tagWPQ_FILE_EX* e = nullptr;
            ASSERT_TRUE(pool->GetFileItem(i, &e));
            const char* dir = report->GetPathHash()->GetPath(e->dirId);
            std::string owner = "?";
            for (auto* u = report->GetUserList()->GetHead(); u; u = u->GetNext())
                if (u->GetValue()->GetUserId() == e->userId) owner = u->GetValue()->GetUserName();
            out->push_back(std::string(it->GetValue()->GetClassName()) + " " + (dir ? dir : "?") + "/" + e->fileName +
                           " " + std::to_string(e->size) + " " + owner);
        }
    }
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        EngineListGroup(report, it->GetValue(), out);
}

inline std::vector<std::string> EngineFileList(ZRK_ClsReport* report)
{
    std::vector<std::string> out;
    for (auto* it = report->GetResultsModule()->GetGroupList()->GetHead(); it; it = it->GetNext())
        EngineListGroup(report, it->GetValue(), &out);
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<std::string> EngineDump(ZRK_ClsReport* report)
{
    std::vector<std::string> out;
    ZRK_ClsResultsModule* m = report->GetResultsModule();
    for (auto* it = m->GetClassList()->GetHead(); it; it = it->GetNext())
        out.push_back(std::string(it->GetValue()->GetClassName()) + " " +
                      std::to_string(it->GetValue()->GetFileCount()));
    for (auto* it = m->GetGroupList()->GetHead(); it; it = it->GetNext())
        EngineDumpGroup(it->GetValue(), "", &out);
    std::sort(out.begin(), out.end());
    return out;
}
