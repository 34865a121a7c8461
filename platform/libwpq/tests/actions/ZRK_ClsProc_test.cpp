/*
 * Runs the classified-file actions on small real trees and compares the disk, counters, log and
 * status texts with what was written. A scene holds the tree, a report filled from it and a
 * command; the report is filled before a test alters the tree, because those later changes are
 * what the process has to notice. Control then goes through Init or InitReport, StartProcess and
 * Wait, or through Pause, Continue and StopProcess for a run that is cut short. The scene's map of
 * source path to content is the reference for the checks, and the helpers work out expected output
 * paths on their own.
 */
#include "FileActionTestKit.h"
#include "WPQ_ReportTestKit.h"
#include "ZRK_Error.h"
#include "actions/ZRK_ClsProc.h"
#include "commands/ZRK_ClsCommand.h"
#include "report/ZRK_ClsReport.h"

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <thread>

using namespace FileActionTestKit;

namespace
{

// Names the tree holds: spaces, quotes, shell characters, a newline.
const char* const kNames[] = {"plain.txt", "with space.txt", "\"dq\" 'sq'.txt", "$(touch pwned)", "new\nline"};

// The process is given the command and the report by address, so a scene has to outlive the
// process that uses it. The tests get this by declaring the scene first, as locals are destroyed
// in reverse order.
struct Scene {
    std::string root, in, out;
    ZRK_ClsReport report;
    ZRK_ClsCommand command;
    // Holds the content at scan time. A test that rewrites a file later does not update this map,
    // so for that file only the key still holds.
    std::map<std::string, std::string> files; // source path -> content
    // Sum of the content sizes, compared with the planned and the done space. The basic tree gives
    // 5 + 8 + ... + 32 = 185 bytes, and an extra file adds one.
    uint64_t bytes = 0;
};

// A tree of two folders and a report of it (classes by depth and size).
// extra: that many more small files in "many", for runs that must last.
void MakeScene(Scene& s, const std::string& root, int extra = 0)
{
    s.root = root;
    s.in = root + "/in";
    s.out = root + "/out";
    // ASSERT_ macros return from the enclosing function without a value, so this helper is void
    // and fills the scene through a reference.
    ASSERT_EQ(mkdir(s.in.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((s.in + "/sub dir").c_str(), 0755), 0);
    int n = 0;
    for (const char* name : kNames) {
        // The two folders get the same five names, ten files in all, so a process that told files
        // apart by base name alone would mix them up.
        for (const std::string& dir : {s.in, s.in + "/sub dir"}) {
            std::string path = dir + "/" + name;
            // The counter runs across both folders, so lengths and letters differ from file to
            // file: "in/plain.txt" is 5 times 'a', "sub dir/plain.txt" is 8 times 'b', and the
            // last file has 32 bytes. A swapped file therefore shows in its content.
            std::string content(size_t(5 + 3 * n), char('a' + n % 26));
            ++n;
            WPQ_TestWriteFile(path, content);
            s.files[path] = content;
            s.bytes += content.size();
        }
    }
    if (extra) {
        ASSERT_EQ(mkdir((s.in + "/many").c_str(), 0755), 0);
    }
    for (int i = 0; i < extra; ++i) {
        std::string path = s.in + "/many/f" + std::to_string(i);
        WPQ_TestWriteFile(path, "x");
        s.files[path] = "x";
        s.bytes += 1;
    }
    // The report describes the tree as it is at this moment, so the files have to be written
    // before this line. What a test changes afterwards is unknown to the report.
    WPQ_ReportTestKit::FillReportFromTree(s.report, s.in);
    // The 0 goes with a folder input; the copy and delete tests pass 1 for a single file.
    s.report.GetInputs()->AddItemToTail(0u, s.in.c_str());
    // The copy check compares modification times, which is why the timestamps are asked for here.
    s.command.GetCopyCommand()->SetCopyMetaData(ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS | ZRK_COPY_VERIFY);
    s.command.SetStreamCount(3);
}

// Runs proc to its end; its final status (0xFFFFFFFF when it did not start).
uint32_t RunToEnd(ZRK_ClsProc& proc)
{
    if (!proc.StartProcess()) return 0xFFFFFFFF;
    // Wait returns after at most one slice while the run goes on, so it is repeated. The status is
    // read only afterwards, when it is final.
    while (proc.Wait(100) != ZRK_WAIT_OK) {
    }
    return proc.GetProcessStatus();
}

// Folder of a class in the output: group "Depth N", class by size.
std::string ClassFolderOf(const Scene& s, const std::string& path, const std::string& content)
{
    std::string dir = path.substr(0, path.rfind('/'));
    char group[32];
    // The depth is the number of slashes in the folder path: "/t/in" gives "Depth 2" and
    // "/t/in/sub dir" gives "Depth 3". This and the size limit of 4 below have to match the
    // classes that the report kit builds.
    snprintf(group, sizeof group, "Depth %zu", size_t(std::count(dir.begin(), dir.end(), '/')));
    return s.out + "/" + group + "/" + (content.size() < 4 ? "Tiny" : "Large");
}

std::string BaseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// Reads the output to its end before pclose, since a child blocked on a full pipe would never
// exit. The status is the raw wait status, 0 for a normal exit with code 0, and -1 when the pipe
// could not be opened.
std::string ShellOut(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = p ? pclose(p) : -1;
    return out;
}

std::string ReadLink(const std::string& path)
{
    char buf[4096] = {};
    // readlink adds no terminator, so the string is built from the returned length. A failure or a
    // path that is no link gives an empty string, which matches no expected target.
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : "";
}

} // namespace

// Every action kind on a real tree: the resulting tree, the sources and the totals.
TEST(ZRK_ClsProc, EveryActionKindEndToEnd)
{
    // One row of the table: the label names both the row's own folder and its trace, and the check
    // runs after the common counters have been verified.
    struct Case {
        uint32_t mode;
        const char* label;
        std::function<void(Scene&)> check;
    };
    const Case cases[] = {
        {ZRK_PROCESS_LINK, "link",
         [](Scene& s) {
             for (auto& [path, content] : s.files) {
                 std::string dst = ClassFolderOf(s, path, content) + "/" + BaseName(path);
                 EXPECT_TRUE(S_ISLNK(Lstat(dst).st_mode)) << dst;
                 EXPECT_EQ(ReadLink(dst), path);
                 EXPECT_EQ(WPQ_TestReadFile(path), content);
             }
         }},
        {ZRK_PROCESS_COPY, "copy",
         [](Scene& s) {
             for (auto& [path, content] : s.files) {
                 std::string dst = ClassFolderOf(s, path, content) + "/" + BaseName(path);
                 // Two sources share a name and a class: the second is "name (2)".
                 bool found = WPQ_TestReadFile(dst) == content;
                 for (auto& name : List(dst.substr(0, dst.rfind('/'))))
                     found = found || WPQ_TestReadFile(dst.substr(0, dst.rfind('/') + 1) + name) == content;
                 EXPECT_TRUE(found) << dst;
                 EXPECT_EQ(WPQ_TestReadFile(path), content);
                 // Lstat is used on both sides, so a link left in place of a copy would be judged
                 // by its own time and not by that of its target.
                 EXPECT_EQ(Lstat(dst).st_mtim.tv_sec, Lstat(path).st_mtim.tv_sec);
             }
         }},
        {ZRK_PROCESS_MOVE, "move",
         [](Scene& s) {
             for (auto& [path, content] : s.files) {
                 EXPECT_FALSE(Exists(path)) << path;
                 EXPECT_TRUE(Exists(ClassFolderOf(s, path, content) + "/" + BaseName(path)));
             }
         }},
        {ZRK_PROCESS_MOVE_AND_LINK, "move-and-link",
         [](Scene& s) {
             for (auto& [path, content] : s.files) {
                 EXPECT_TRUE(S_ISLNK(Lstat(path).st_mode)) << path;
                 // rfind with position 0 can match only at the start, so this is a prefix test:
                 // the link has to point into the output folder.
                 EXPECT_EQ(ReadLink(path).rfind(s.out + "/", 0), 0u) << ReadLink(path);
                 EXPECT_EQ(WPQ_TestReadFile(path), content) << "the link reaches the moved data";
             }
         }},
        {ZRK_PROCESS_EXECUTE, "execute",
         [](Scene& s) {
             std::string log = WPQ_TestReadFile(s.root + "/args");
             std::set<std::string> seen;
             // The recorder ends an argument with a NUL byte, the one byte a path cannot hold.
             // Splitting at newlines would break "new\nline" in two.
             for (size_t start = 0, end; (end = log.find('\0', start)) != std::string::npos; start = end + 1)
                 seen.insert(log.substr(start, end - start));
             std::set<std::string> expect;
             for (auto& [path, content] : s.files)
                 expect.insert(path);
             // Sets are compared, so neither the order of the files nor their spread over several
             // calls of the program matters.
             EXPECT_EQ(seen, expect);
             EXPECT_FALSE(Exists(s.root + "/pwned"));
         }},
        {ZRK_PROCESS_DELETE, "delete",
         [](Scene& s) {
             for (auto& [path, content] : s.files)
                 EXPECT_FALSE(Exists(path)) << path;
             // The scene only computes the output path and never creates it, so its absence shows
             // that a delete makes no output folder.
             EXPECT_FALSE(Exists(s.out));
         }},
        {ZRK_PROCESS_ZIP, "zip",
         [](Scene& s) {
             for (auto& [path, content] : s.files) {
                 EXPECT_EQ(WPQ_TestReadFile(path), content);
                 int status = 0;
                 // The archive name reaches the shell through a variable. The result of an
                 // expansion in double quotes is not parsed again, so quotes, "$(" and newlines in
                 // the name stay literal.
                 setenv("ARCHIVE", (path + ".zip").c_str(), 1);
                 std::string text = ShellOut("unzip -t \"$ARCHIVE\" 2>&1", &status);
                 EXPECT_EQ(status, 0) << path << text;
             }
         }},
        {ZRK_PROCESS_ZIP_COPY, "zip-copy",
         [](Scene& s) {
             int status = 0;
             std::string text = ShellOut("unzip -t '" + s.out + "/all.zip' 2>&1", &status);
             EXPECT_EQ(status, 0) << text;
             EXPECT_NE(text.find("Depth"), std::string::npos);
             std::string list = ShellOut("unzip -Z1 '" + s.out + "/all.zip'", &status);
             // Counting lines counts entries only as long as unzip prints a name that holds a
             // newline on one line. Ten files have to give ten lines.
             EXPECT_EQ(size_t(std::count(list.begin(), list.end(), '\n')), s.files.size()) << list;
             for (auto& [path, content] : s.files)
                 EXPECT_EQ(WPQ_TestReadFile(path), content);
         }},
        {ZRK_PROCESS_ZIP_MOVE, "zip-move",
         [](Scene& s) {
             int status = 0;
             std::string text = ShellOut("unzip -t '" + s.out + "/all.zip' 2>&1", &status);
             EXPECT_EQ(status, 0) << text;
             for (auto& [path, content] : s.files)
                 EXPECT_FALSE(Exists(path)) << path;
         }},
    };
    const std::string base = WPQ_TestScratchDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scene s;
        std::string root = base + "/" + c.label;
        // Each row works in a folder of its own, so what one action moves or deletes cannot change
        // the outcome of the next.
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        MakeScene(s, root);
        s.command.SetProcessMode(c.mode);
        // The action value depends on the mode: a program for execute, an archive path for the two
        // common archives, a folder for link, copy and the moves. Delete and the archive beside
        // each source get none.
        if (c.mode == ZRK_PROCESS_EXECUTE) {
            std::string recorder = root + "/rec";
            // The script appends, so a later call keeps what an earlier one recorded, and "$@" in
            // quotes passes each path on as one argument.
            WPQ_TestWriteFile(recorder, "#!/bin/sh\nprintf '%s\\0' \"$@\" >> \"" + root + "/args\"\n");
            chmod(recorder.c_str(), 0755);
            s.command.SetActionValue(recorder.c_str());
        } else if (c.mode == ZRK_PROCESS_ZIP_COPY || c.mode == ZRK_PROCESS_ZIP_MOVE) {
            ASSERT_EQ(mkdir(s.out.c_str(), 0755), 0);
            s.command.SetActionValue((s.out + "/all.zip").c_str());
        } else if (c.mode != ZRK_PROCESS_DELETE && c.mode != ZRK_PROCESS_ZIP) {
            s.command.SetActionValue(s.out.c_str());
        }
        ZRK_ClsProc proc(nullptr, nullptr);
        ASSERT_EQ(proc.InitReport(&s.command, &s.report), 1);
        // The totals are known once InitReport returns, before any worker has started: 10 files
        // and 185 bytes here.
        EXPECT_EQ(proc.GetTotalFiles(), s.files.size());
        EXPECT_EQ(proc.GetTotalSpace(), s.bytes);
        ASSERT_EQ(RunToEnd(proc), uint32_t(ZRK_STATUS_COMPLETED)) << proc.GetStatusString();
        EXPECT_EQ(proc.GetProcessLog()->GetErrorCount(), 0u);
        EXPECT_EQ(proc.GetDoneFiles(), s.files.size());
        EXPECT_EQ(proc.GetErrorFiles(), 0u);
        EXPECT_EQ(proc.GetDoneSpace(), s.bytes);
        EXPECT_EQ(proc.GetProgress(), 100u);
        EXPECT_STREQ(proc.GetStatusString(), "Operation Successfully Completed");
        c.check(s);
    }
}

// Files changed after the scan are refused by every destructive kind and
// left as they are; the other files are done.
TEST(ZRK_ClsProc, FileChangedAfterScanIsRefused)
{
    const std::string base = WPQ_TestScratchDir();
    for (uint32_t mode : {ZRK_PROCESS_MOVE, ZRK_PROCESS_MOVE_AND_LINK, ZRK_PROCESS_DELETE, ZRK_PROCESS_ZIP_MOVE}) {
        SCOPED_TRACE(mode);
        Scene s;
        std::string root = base + "/m" + std::to_string(mode);
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        MakeScene(s, root);
        const std::string changed = s.in + "/plain.txt";
        // The file grows from 5 to 30 bytes, so it differs from the report in size even when both
        // writes fall within the same clock tick.
        WPQ_TestWriteFile(changed, "changed after the scan, longer");
        s.command.SetProcessMode(mode);
        ASSERT_EQ(mkdir(s.out.c_str(), 0755), 0);
        // The temporary string with the archive path lives until the end of the full expression,
        // so the pointer is valid throughout the call.
        s.command.SetActionValue(mode == ZRK_PROCESS_ZIP_MOVE ? (s.out + "/a.zip").c_str() : s.out.c_str());
        ZRK_ClsProc proc(nullptr, nullptr);
        ASSERT_EQ(proc.InitReport(&s.command, &s.report), 1);
        // A refused file is no success: the run says it had errors.
        ASSERT_EQ(RunToEnd(proc), uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS));
        EXPECT_STREQ(proc.GetStatusString(), "Operation Completed With Errors");
        EXPECT_EQ(proc.GetErrorFiles(), 1u);
        // One refusal does not stop the run: of ten files nine are done and one is counted as an
        // error.
        EXPECT_EQ(proc.GetDoneFiles(), s.files.size() - 1);
        EXPECT_EQ(WPQ_TestReadFile(changed), "changed after the scan, longer");
        // The entries of the files that left their place, and only those.
        std::set<std::string> removed;
        // An entry stores its folder as an id, so the full path is put together from the report's
        // path hash and the file name.
        for (const tagWPQ_FILE_EX* entry : proc.GetRemovedEntries())
            removed.insert(std::string(s.report.GetPathHash()->GetPath(entry->dirId)) + "/" + entry->fileName);
        std::set<std::string> expected;
        for (const auto& [path, content] : s.files)
            if (path != changed) expected.insert(path);
        EXPECT_EQ(removed, expected);
        // Matters for move-and-link, which would otherwise have put a link in the place of the
        // refused file.
        EXPECT_FALSE(S_ISLNK(Lstat(changed).st_mode));
        ZRK_ProcessOp* op = nullptr;
        // The refusal is the only error of the run, and it is expected at the head of the log with
        // the full path as its name.
        ASSERT_EQ(proc.GetProcessLog()->GetOperationList()->GetHeadItem(&op), 1);
        EXPECT_EQ(std::string(op->GetName()), changed);
        EXPECT_EQ(std::string(op->GetDescription()), ZRK_GetErrorDescr(ZRK_ERR_FILE_CHANGED));
    }
}

// A link planted in the source tree after the scan is not followed by a
// delete; a class folder replaced by a link is not written through.
TEST(ZRK_ClsProc, LinksPlantedAfterTheScanAreNotFollowed)
{
    Scene s;
    MakeScene(s, WPQ_TestScratchDir());
    ASSERT_EQ(mkdir((s.root + "/victim").c_str(), 0755), 0);
    for (const char* name : kNames)
        WPQ_TestWriteFile(s.root + "/victim/" + name, "precious");
    // Swap "sub dir" for a link to the victim folder, with matching files.
    ASSERT_EQ(rename((s.in + "/sub dir").c_str(), (s.root + "/moved away").c_str()), 0);
    // The old paths still resolve, but now through the link. "sub dir/plain.txt" had 8 bytes, as
    // many as "precious", so for that name the size alone would not reveal the swap.
    ASSERT_EQ(symlink((s.root + "/victim").c_str(), (s.in + "/sub dir").c_str()), 0);
    s.command.SetProcessMode(ZRK_PROCESS_DELETE);
    ZRK_ClsProc proc(nullptr, nullptr);
    ASSERT_EQ(proc.InitReport(&s.command, &s.report), 1);
    ASSERT_EQ(RunToEnd(proc), uint32_t(ZRK_STATUS_COMPLETED_WITH_ERRORS));
    // The five files reached through the link are refused, and the five directly in "in" are
    // deleted.
    EXPECT_EQ(proc.GetErrorFiles(), 5u);
    EXPECT_EQ(proc.GetDoneFiles(), 5u);
    for (const char* name : kNames)
        EXPECT_EQ(WPQ_TestReadFile(s.root + "/victim/" + name), "precious");
}

// A selection of two files of one class, then of one class.
TEST(ZRK_ClsProc, SelectionsAndStatusTable)
{
    Scene s;
    MakeScene(s, WPQ_TestScratchDir());
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(s.report.GetResultsModule()->GetGroupList()->GetHeadItem(&group));
    ASSERT_TRUE(group->GetClassList()->GetHeadItem(&cls));
    ZRK_List<tagWPQ_FILE_EX*>* files = cls->GetFilePool()->GetFileItemList();
    ASSERT_GE(files->Count(), 2u);
    tagZRK_CLS_SELECT select;
    select.selectMode = ZRK_SELECT_FILES;
    select.groups.AddItemToTail(group);
    select.classes.AddItemToTail(cls);
    // The selection takes nodes of the class's own file list, not the entries they hold.
    select.files.AddItemToTail(files->GetHead());
    select.files.AddItemToTail(files->GetHead()->GetNext());
    s.command.SetProcessMode(ZRK_PROCESS_COPY);
    s.command.SetActionValue(s.out.c_str());
    ZRK_ClsProc proc(nullptr, nullptr);
    ASSERT_EQ(proc.Init(&s.command, s.report.GetPathHash(), &select), 1);
    EXPECT_EQ(proc.GetTotalFiles(), 2u);
    ASSERT_EQ(RunToEnd(proc), uint32_t(ZRK_STATUS_COMPLETED));
    std::string folder = s.out + "/" + group->GetGroupName() + "/" + cls->GetClassName();
    EXPECT_EQ(List(folder).size(), 2u);
    EXPECT_TRUE(proc.GetRemovedEntries().empty()) << "a copy leaves the sources where they are";

    // The status calls take no buffer length, so the caller has to supply enough room; 260 bytes
    // are used throughout.
    char name[260], value[260];
    struct Row {
        uint32_t index;
        const char* label;
        const char* icon;
    } rows[] = {{0, "Total Files", "file_attr_16px.png"},
                {1, "Total Space", "hard_disk_16px.png"},
                {2, "Process Time", "time_16px.png"},
                {3, "Performance", "performance_16px.png"},
                {4, "Errors", "file_action_16px.png"}};
    for (const Row& r : rows) {
        // GetStatusInfo describes the row with a starting value of "0", even now that the run is
        // over. The current figure comes from GetStatusValue, which gives "2" for row 0 below.
        EXPECT_EQ(proc.GetStatusInfo(r.index, name, value), 1);
        EXPECT_STREQ(name, r.label);
        EXPECT_STREQ(value, "0");
        EXPECT_STREQ(proc.GetStatusIcon(r.index), r.icon);
        EXPECT_EQ(proc.GetStatusValue(r.index, value), 1);
    }
    EXPECT_EQ(proc.GetStatusValue(0, value), 1);
    EXPECT_STREQ(value, "2");
    // An index past the last row returns 0 but still fills the buffers with "NA", so a caller that
    // ignores the result shows no stale text.
    EXPECT_EQ(proc.GetStatusInfo(5, name, value), 0);
    EXPECT_STREQ(name, "NA");
    EXPECT_EQ(proc.GetStatusValue(5, value), 0);
    EXPECT_STREQ(value, "NA");
    EXPECT_STREQ(proc.GetStatusIcon(5), "ask_16px.png");

    // A copy shows the same rows and totals as its source.
    ZRK_ClsProc copy(proc);
    char a[260], b[260];
    for (uint32_t i = 0; i < 5; ++i) {
        proc.GetStatusValue(i, a);
        copy.GetStatusValue(i, b);
        EXPECT_STREQ(a, b) << i;
    }
    EXPECT_STREQ(copy.GetStatusString(), proc.GetStatusString());

    // Selection of the whole class (mode 2) under the filter: only entries that pass.
    tagZRK_CLS_SELECT classes;
    classes.selectMode = ZRK_SELECT_CLASSES;
    classes.filter = 1;
    classes.groups.AddItemToTail(group);
    classes.classes.AddItemToTail(cls);
    uint32_t passing = 0;
    // The expected number is counted from the flags of the entries, so it follows whatever the
    // report has set.
    for (auto* item = files->GetHead(); item; item = item->GetNext())
        passing += item->GetValue()->filtered ? 1 : 0;
    ZRK_ClsProc second(nullptr, nullptr);
    ASSERT_EQ(second.Init(&s.command, s.report.GetPathHash(), &classes), 1);
    EXPECT_EQ(second.GetTotalFiles(), passing);

    // Display only and an unknown selection are refused.
    s.command.SetProcessMode(ZRK_PROCESS_CLASSIFY);
    EXPECT_EQ(second.Init(&s.command, s.report.GetPathHash(), &classes), 0);
    // The mode is set back to copy so that the next refusal can only come from the selection,
    // whose mode was never set.
    s.command.SetProcessMode(ZRK_PROCESS_COPY);
    tagZRK_CLS_SELECT unset;
    EXPECT_EQ(second.Init(&s.command, s.report.GetPathHash(), &unset), 0);
}

// Pause holds the workers between files, Continue lets them go on, and a
// stop ends the run early with the status back at idle and nothing partial.
TEST(ZRK_ClsProc, PauseContinueAndStopThreads)
{
    // The file delay pauses each worker after every 100 files: enough files
    // for a run that lasts a while.
    Scene s;
    MakeScene(s, WPQ_TestScratchDir(), 600);
    s.command.SetProcessMode(ZRK_PROCESS_COPY);
    s.command.SetActionValue(s.out.c_str());
    s.command.SetFileDelay(100);
    s.command.SetStreamCount(2);
    ZRK_ClsProc proc(nullptr, nullptr);
    ASSERT_EQ(proc.InitReport(&s.command, &s.report), 1);
    ASSERT_EQ(proc.StartProcess(), 1);
    EXPECT_EQ(proc.StartProcess(), 0) << "a second start is refused";
    ASSERT_EQ(proc.Pause(), 1);
    // A worker may still be finishing a file when Pause returns. This wait lets it end before the
    // count is taken; the second wait then shows that the count stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const uint32_t held = proc.GetDoneFiles() + proc.GetErrorFiles();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(proc.GetDoneFiles() + proc.GetErrorFiles(), held);
    // Were all 610 files already done, the unchanged count would prove nothing about the pause.
    EXPECT_LT(held, s.files.size());
    ASSERT_EQ(proc.Continue(), 1);
    // Waits for one more file after Continue. The status test ends the loop if the run finishes or
    // fails without the count moving.
    while (proc.GetDoneFiles() == held && proc.GetProcessStatus() == ZRK_STATUS_RUNNING)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(proc.StopProcess(1), 1);
    EXPECT_EQ(proc.GetProcessStatus(), ZRK_STATUS_IDLE);
    EXPECT_EQ(proc.IsCanceled(), 1);
    // Whatever was copied is whole; no temporary name is left.
    std::vector<std::string> stack{s.out};
    while (!stack.empty()) {
        std::string dir = stack.back();
        stack.pop_back();
        for (const std::string& name : List(dir)) {
            EXPECT_NE(name.rfind(".vandra-", 0), 0u) << name;
            // Lstat keeps the walk inside the output tree, as a link to a folder is not taken for
            // a folder.
            if (S_ISDIR(Lstat(dir + "/" + name).st_mode)) stack.push_back(dir + "/" + name);
        }
    }
}
