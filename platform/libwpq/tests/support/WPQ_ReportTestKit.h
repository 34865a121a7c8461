/*
 * Builds reports with awkward but known content and turns a report into text, so that two reports
 * can be compared as strings. The usual path is ScratchDir, MakeHostileTree, FillReportFromTree,
 * FillReportFields and then DumpReport, with the caller's report passed along by reference.
 * FillReportFields must come after the walk, because it hangs its subgroup and the export group on
 * the first group it finds and skips that part when there is none. A failed ASSERT in a helper
 * ends only that helper, and the calling test goes on.
 */
#pragma once
// Test support for reports: a scratch folder, a tree of hostile file names, a
// small walk that fills a report from a real tree, and a canonical dump of
// every field and entry of a report for exact comparisons.
#include "ZRK_Time.h"
#include "report/ZRK_ClsReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace WPQ_ReportTestKit
{

// Deletes and remakes the folder, so a second call with the same name in one process wipes what
// the first one held. With VANDRA_HOME unset, name "rep" in process 4242 gives /tmp/rep-4242. The
// path stands in single quotes in a shell command, so the name must not contain one. The check is
// an EXPECT because ASSERT cannot be used in a function that returns a value.
inline std::string ScratchDir(const char* name)
{
    const char* home = getenv("VANDRA_HOME");
    // CTest runs the tests of one program in parallel processes: one folder each.
    std::string dir = std::string(home ? home : "/tmp") + "/" + name + "-" + std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    return dir;
}

// Replaces an existing file but makes no folders; the parent must exist.
inline void WriteFile(const std::string& path, const std::string& content)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    close(fd);
}

// A tree with names that hold every byte but '/' and NUL, empty files, a
// sparse file above 4 GiB and nested folders.
inline void MakeHostileTree(const std::string& root)
{
    // Expects root to exist and to have no "sub" yet, so a second call on the same root stops
    // here.
    ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/sub/deeper \x01\xff").c_str(), 0755), 0);
    for (int b = 1; b < 256; ++b) {
        if (b == '/') continue;
        std::string name = "n";
        name += char(b);
        // The leading "n" keeps the byte for '.' from forming the special name ".". Sizes run from
        // 0 to 6: byte 10, the newline, gets 3 bytes and byte 14 gets an empty file.
        WriteFile(root + "/sub/" + name, std::string(size_t(b % 7), 'x'));
    }
    // 255 bytes is the longest name that common Linux file systems take, and 0xFE never occurs in
    // valid UTF-8.
    std::string longName(255, 'L');
    longName[100] = '\xfe';
    WriteFile(root + "/" + longName, "long");
    WriteFile(root + "/empty", "");
    WriteFile(root + "/sub/deeper \x01\xff/.hidden", "");
    WriteFile(root + "/sub/deeper \x01\xff/tab\tnew\nline\\back", "abc");
    int fd = open((root + "/sparse.img").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Sets a length of 5368709120 bytes, too large for 32 bits, without writing data. The cast
    // comes before the shift because 5 << 30 overflows an int. The three bytes written next end
    // exactly at that length.
    ASSERT_EQ(ftruncate(fd, off_t(5) << 30), 0);
    ASSERT_EQ(pwrite(fd, "end", 3, (off_t(5) << 30) - 3), 3);
    close(fd);
}

// Walks root and files every regular file into a class of the report: one
// group per folder depth, one class per size bucket; owners into the user
// list, folders into the path table.
inline void FillReportFromTree(ZRK_ClsReport& report, const std::string& root)
{
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Test Module");
    // Folders wait on a stack instead of in recursive calls. Their order, like that of the
    // entries, follows readdir, so walks of two equal trees may number paths and users
    // differently.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        std::string dir = pending.back();
        pending.pop_back();
        DIR* d = opendir(dir.c_str());
        ASSERT_NE(d, nullptr) << dir;
        uint32_t dirId = report.GetPathHash()->GetPathId(dir.c_str());
        while (dirent* e = readdir(d)) {
            // Following "." would push the same folder again without end.
            if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
            struct stat st;
            // A symbolic link is described as itself and never as the folder it points to, so the
            // walk cannot leave the tree or loop. Whatever is not a folder gets filed below.
            ASSERT_EQ(fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW), 0);
            if (S_ISDIR(st.st_mode)) {
                pending.push_back(dir + "/" + e->d_name);
                continue;
            }
            char groupName[32];
            // The depth counts the slashes of the whole path, not those below root: /tmp/rep-1
            // gives "Depth 2" and its sub folder "Depth 3".
            snprintf(groupName, sizeof groupName, "Depth %zu", std::count(dir.begin(), dir.end(), '/'));
            ZRK_ClsResultsGroup* group = nullptr;
            if (!module->GetGroup(groupName, &group)) {
                ASSERT_TRUE(module->AddGroup(groupName, &group));
            }
            // Size 0 is "Empty", 1 to 3 bytes "Tiny" and anything from 4 bytes up "Large".
            const char* className = st.st_size == 0 ? "Empty" : st.st_size < 4 ? "Tiny" : "Large";
            ZRK_ClsResultsClass* cls = nullptr;
            if (!group->GetClass(className, &cls)) {
                ASSERT_TRUE(group->AddClass(className, &cls));
                // Done only when the class is new; later files find the class, and with it the
                // pool that AddFileItem below needs.
                ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
            }
            char owner[64];
            struct passwd* pw = getpwuid(st.st_uid);
            // getpwuid returns null for an unknown id and otherwise points to storage that its
            // next call may overwrite, hence the local copy.
            snprintf(owner, sizeof owner, "%s", pw ? pw->pw_name : "unknown");
            ZRK_UserInfo* user = report.GetUserList()->FindOrAdd(owner);
            ASSERT_NE(user, nullptr);
            user->AddFile(uint64_t(st.st_size));
            tagWPQ_FILE_EX entry{};
            // Points into the buffer of readdir, which the next call may reuse, so this entry is
            // good only within the current round of the loop.
            entry.fileName = e->d_name;
            entry.dirId = dirId;
            entry.userId = user->GetUserId();
            // 0x20 is set for all files, 0x2 for names that start with a dot and 0x200 when the
            // allocated blocks hold less than the size. An ordinary file gets 0x20, .hidden 0x22
            // and sparse.img 0x220.
            entry.attributes = 0x20 | (e->d_name[0] == '.' ? 0x2 : 0) |
                               (uint64_t(st.st_blocks) * 512 < uint64_t(st.st_size) ? 0x200 : 0);
            // Odd sizes count as filtered: 3 bytes gives 1, 4 bytes gives 0.
            entry.filtered = st.st_size % 2;
            entry.size = uint64_t(st.st_size);
            // struct stat has no birth time on Linux, so the status change time fills this field.
            entry.fileDate.creationTime = ZRK_TimespecToAbsTime(st.st_ctim);
            entry.fileDate.modificationTime = ZRK_TimespecToAbsTime(st.st_mtim);
            entry.fileDate.lastAccessTime = ZRK_TimespecToAbsTime(st.st_atim);
            ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
            // The same count and size are added to the class, its group, the module and the
            // report, which keeps the four levels in agreement.
            cls->SetFileCount(cls->GetFileCount() + 1);
            cls->SetTotalSize(cls->GetTotalSize() + entry.size);
            if (entry.filtered) {
                cls->AddFilterFiles(1);
                cls->AddFilterSpace(entry.size);
            }
            group->SetFileCount(group->GetFileCount() + 1);
            group->SetTotalSize(group->GetTotalSize() + entry.size);
            module->SetTotalFiles(module->GetTotalFiles() + 1);
            module->SetTotalSpace(module->GetTotalSpace() + entry.size);
            report.SetTotalFiles(report.GetTotalFiles() + 1);
            report.SetTotalSpace(report.GetTotalSpace() + entry.size);
        }
        closedir(d);
        // Root counts too: the hostile tree gives 3.
        report.SetTotalDirs(report.GetTotalDirs() + 1);
    }
}

// Gives every other field of a report a distinct value.
inline void FillReportFields(ZRK_ClsReport& report)
{
    report.SetShowUsers(1);
    // Too large and too odd for a double to hold exactly, so a detour through floating point would
    // show in the dump.
    report.SetAbsTime(133000000000000001ull);
    report.SetDate("2026/12/14");
    report.SetTime("13:45:59");
    // These two bytes are not valid UTF-8.
    report.SetHostName("host-\xe4\xf6");
    report.SetUserName("root");
    report.SetReportTitle("Title with \"quotes\" and \\ and \x7f");
    report.SetCommandName("Command");
    report.SetLabel("Label");
    // 4095 characters and the terminator make 4096 bytes; the line buffer in DumpReport is big
    // enough to show them all.
    report.SetComment(std::string(4095, 'c').c_str());
    report.SetInputSignature("sig");
    report.SetInputDescription("desc");
    report.SetPluginName("plugin");
    report.SetProcessedDirs(11);
    report.SetProcessedFiles(12);
    report.SetProcessedSpace(0x1234567890ull);
    report.SetExcludedDirs(13);
    report.SetExcludedFiles(14);
    report.SetExcludedSpace(15);
    report.SetProcessTime(16);
    report.SetFilesPerSec(0.1);
    report.SetSortingMode(2);
    report.SetExportLevels(3);
    report.SetFilesPerClass(25);
    report.GetUserList()->SetReportId(77);
    report.GetInputs()->AddItemToTail(0, "/srv/data", 4u);
    report.GetInputs()->AddItemToTail(1, "/srv/file \x01", 9u);
    // An item with only an id, which also leaves a gap after 1. The next id of 40 set below cannot
    // be worked out from the items either.
    report.GetInputs()->AddItemToTail(5);
    report.GetInputs()->SetNextItemId(40);
    ZRK_ConfigObj* results = report.GetResults();
    results->AddField("Files", uint32_t(3), 0);
    results->AddField("Space", uint64_t(1) << 40, 0);
    // The length is passed because the data has a NUL in the middle.
    results->AddFieldData("Binary", "a\0b", 3, 0);
    ZRK_ConfigObj* child = results->AddConfigObj("Child");
    child->AddField("Name", "value", 0);
    child->AddField("Name", "duplicate", 0);
    ZRK_ClsResultsGroup* group = nullptr;
    // Without a group there is neither a subgroup nor an export group, and the dump then shows an
    // empty export group id.
    if (report.GetResultsModule()->GetGroupList()->GetHeadItem(&group)) {
        ZRK_ClsResultsGroup* sub = nullptr;
        report.GetResultsModule()->GetGroupList()->GetHeadItem(&group);
        group->AddGroup("Sub/../group", &sub);
        sub->SetFilterFiles(3);
        sub->SetFilterSpace(4);
        report.SetExportGroup(sub);
    }
    ZRK_ClsResultsClass* rootClass = nullptr;
    // A class directly under the module, without a name and with no CreateFilePool call, so the
    // dump's null checks come into play.
    report.GetResultsModule()->AddClass(nullptr, &rootClass);
}

// Every field, list item, tree node and entry of the report as text, in
// order, with the entries' directories resolved through the path table.
inline std::string DumpReport(ZRK_ClsReport& r)
{
    std::string out;
    char line[8192];
    auto add = [&](const char* fmt, auto... args) {
        // Text beyond 8191 characters is cut, and differences past that point would go unseen.
        snprintf(line, sizeof line, fmt, args...);
        out += line;
        out += '\n';
    };
    add("flags show=%d abs=%" PRIu64, r.GetShowUsers(), r.GetAbsTime());
    for (const char* t : std::initializer_list<const char*>{
             r.GetDate(), r.GetTime(), r.GetHostName(), r.GetUserName(), r.GetReportTitle(), r.GetCommandName(),
             r.GetLabel(), r.GetComment(), r.GetInputSignature(), r.GetInputDescription(), r.GetPluginName()})
        add("text [%s]", t);
    // 17 significant digits tell any two doubles apart, so a rate of 0.1 must come back bit for
    // bit.
    add("totals %u %u %" PRIu64 " %u %u %" PRIu64 " %u %u %" PRIu64 " %" PRIu64 " %.17g", r.GetTotalDirs(),
        r.GetTotalFiles(), r.GetTotalSpace(), r.GetProcessedDirs(), r.GetProcessedFiles(), r.GetProcessedSpace(),
        r.GetExcludedDirs(), r.GetExcludedFiles(), r.GetExcludedSpace(), r.GetProcessTime(), r.GetFilesPerSec());
    add("export %u %u %u", r.GetSortingMode(), r.GetExportLevels(), r.GetFilesPerClass());
    char gid[4096] = "";
    if (r.GetExportGroup()) r.GetExportGroup()->BuildFullGroupId(gid, sizeof gid, nullptr);
    add("export group [%s]", gid);
    add("inputs next=%u", r.GetInputs()->GetNextItemId());
    for (auto* i = r.GetInputs()->GetHead(); i; i = i->GetNext())
        add(" input %u [%s] %u", i->GetId(), i->GetName() ? i->GetName() : "(null)", i->GetValue());
    add("users report=%u next=%u", r.GetUserList()->GetReportId(), r.GetUserList()->GetNextItemId());
    for (auto* i = r.GetUserList()->GetHead(); i; i = i->GetNext())
        add(" user %u [%s] [%s] %u %u %" PRIu64, i->GetId(), i->GetName() ? i->GetName() : "(null)",
            i->GetValue()->GetUserName(), i->GetValue()->GetUserId(), i->GetValue()->GetTotalFiles(),
            i->GetValue()->GetTotalSpace());
    std::vector<uint8_t> image;
    uint32_t err = 0;
    r.GetResults()->SaveToBuffer(image, &err);
    // Appended by length and not through add, whose %s would stop at the first NUL byte.
    out += "results " + std::string(image.begin(), image.end()) + "\n";
    add("paths %u", r.GetPathHash()->GetPathCount());
    ZRK_ClsResultsModule* m = r.GetResultsModule();
    add("module [%s] %u %" PRIu64 " %u %" PRIu64 " next %u %u", m->GetModuleName(), m->GetTotalFiles(),
        m->GetTotalSpace(), m->GetFilterFiles(), m->GetFilterSpace(), m->GetGroupList()->GetNextItemId(),
        m->GetClassList()->GetNextItemId());
    std::function<void(ZRK_List<ZRK_ClsResultsClass*>*, int)> classes = [&](ZRK_List<ZRK_ClsResultsClass*>* list,
                                                                            int depth) {
        for (auto* i = list->GetHead(); i; i = i->GetNext()) {
            ZRK_ClsResultsClass* c = i->GetValue();
            // "%*s" with an empty string prints depth spaces. The list item's name and the class's
            // own name are both shown, so a mismatch between them is visible.
            add("%*sclass %u [%s] [%s] %u %u %" PRIu64 " %u %" PRIu64 " pool=%d", depth, "", i->GetId(),
                i->GetName() ? i->GetName() : "(null)", c->GetClassName() ? c->GetClassName() : "(null)",
                c->GetClassId(), c->GetFileCount(), c->GetTotalSize(), c->GetFilterFiles(), c->GetFilterSpace(),
                c->GetFilePool() ? 1 : 0);
            if (!c->GetFilePool()) continue;
            for (uint32_t n = 0; n < c->GetFilePool()->GetFileCount(); ++n) {
                tagWPQ_FILE_EX* e = nullptr;
                c->GetFilePool()->GetFileItem(n, &e);
                const char* dir = r.GetPathHash()->GetPath(e->dirId);
                // Names are written raw, so one with a newline spans two lines of the dump. The
                // folder appears both as text and as its id, which makes a renumbered path table
                // count as a difference.
                add("%*s  file [%s/%s] dir=%u user=%u attr=%x filt=%u size=%" PRIu64 " %" PRIu64 " %" PRIu64
                    " %" PRIu64,
                    depth, "", dir ? dir : "(missing)", e->fileName, e->dirId, e->userId, e->attributes, e->filtered,
                    e->size, e->fileDate.creationTime, e->fileDate.modificationTime, e->fileDate.lastAccessTime);
            }
        }
    };
    // A std::function, because the lambda has to call itself by name for the subgroups.
    std::function<void(ZRK_List<ZRK_ClsResultsGroup*>*, int)> groups = [&](ZRK_List<ZRK_ClsResultsGroup*>* list,
                                                                           int depth) {
        for (auto* i = list->GetHead(); i; i = i->GetNext()) {
            ZRK_ClsResultsGroup* g = i->GetValue();
            add("%*sgroup %u [%s] [%s] %u %u %" PRIu64 " %u %" PRIu64 " next %u %u", depth, "", i->GetId(),
                i->GetName() ? i->GetName() : "(null)", g->GetGroupName(), g->GetGroupId(), g->GetFileCount(),
                g->GetTotalSize(), g->GetFilterFiles(), g->GetFilterSpace(), g->GetGroupList()->GetNextItemId(),
                g->GetClassList()->GetNextItemId());
            // Subgroups come before the group's own classes, and the module level below keeps the
            // same order. Nothing is sorted, so a changed order counts as a difference.
            groups(g->GetGroupList(), depth + 1);
            classes(g->GetClassList(), depth + 1);
        }
    };
    groups(m->GetGroupList(), 0);
    classes(m->GetClassList(), 0);
    return out;
}

} // namespace WPQ_ReportTestKit
