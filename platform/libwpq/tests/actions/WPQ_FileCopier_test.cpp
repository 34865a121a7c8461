/*
 * Runs the file copier and the folder handles against real files and reads the result back from
 * the disk. Files are named by an open folder descriptor plus a name, so a test first opens its
 * folders and then passes their descriptors to copy, move, link or delete. An optional record of
 * the file, taken beforehand with ExpectOf, lets an operation refuse a file that has changed
 * since. The tests check contents and metadata, but also what must not be there, such as leftover
 * names or files behind a link. Some need root, to give files to another owner or to drop to one,
 * and two need /dev/shm as a second file system.
 */
#include "FileActionTestKit.h"
#include "ZRK_Error.h"
#include "commands/ZRK_CopyCommand.h"

#include <acl/libacl.h>
#include <cstdlib>
#include <sys/acl.h>
#include <sys/wait.h>
#include <sys/xattr.h>

using namespace FileActionTestKit;

namespace
{

// 65534 is the usual id of the nobody account on Linux. It serves as both user and group id here.
const uid_t kNobody = 65534;

// Returns the access ACL as one comma-separated line, or an empty string when it cannot be read.
// The text and the ACL are separate libacl allocations, and both are released with acl_free.
std::string AclText(const std::string& path)
{
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl) return "";
    char* text = acl_to_any_text(acl, nullptr, ',', 0);
    std::string out = text ? text : "";
    acl_free(text);
    acl_free(acl);
    return out;
}

// One row of the flag table: the flags given to the copier and what the copy must show afterwards.
// False means that the item must be absent, so a flag that carries too much fails as well.
struct CopyCase {
    const char* label;
    uint32_t flags;
    bool mode;  // mode bits of the source (0640) kept exactly
    bool owner; // owner nobody carried
    bool times; // old modification time carried
    bool acl;   // extra ACL entry carried
    uint32_t notes;
    bool xattrs = false; // the user and trusted extended attributes carried
};

// The value of an extended attribute of a file, empty when it has none.
std::string Xattr(const std::string& path, const char* name)
{
    char value[256];
    // lgetxattr reads the attribute of a link itself and not of its target. It returns -1 for a
    // missing attribute, which ends up as the same empty string as an empty value.
    ssize_t n = lgetxattr(path.c_str(), name, value, sizeof value);
    return n > 0 ? std::string(value, size_t(n)) : std::string();
}

} // namespace

// Every copy flag against a source with unusual mode, owner, time and ACL.
TEST(WPQ_FileCopier, CopyFlagsCarryTheirMetadata)
{
    // Rows differ from "none" in what their flags add. The compression row still succeeds and
    // reports a note, and the ACL row also asks for the mode bits, so it expects both.
    const CopyCase cases[] = {
        {"none", 0, false, false, false, false, 0},
        {"attributes", ZRK_COPY_ATTRIBUTES, true, false, false, false, 0},
        {"owner", ZRK_COPY_OWNER, false, true, false, false, 0},
        {"times", ZRK_COPY_TIMESTAMPS, false, false, true, false, 0},
        {"dacl", ZRK_COPY_DACL | ZRK_COPY_ATTRIBUTES, true, false, false, true, 0},
        {"verify", ZRK_COPY_VERIFY, false, false, false, false, 0},
        {"extended attributes", ZRK_COPY_SACL, false, false, false, false, 0, true},
        {"compressed", ZRK_COPY_COMPRESSED, false, false, false, false, WPQ_NOTE_COMPRESSION},
        {"all", 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x80, true, true, true, true, 0, true},
    };
    std::string root = WPQ_TestScratchDir();
    std::string src = root + "/src.bin";
    // The size is 17 bytes over 1 << 20, the figure given to the copier below, so the data does
    // not end on that boundary and a lost tail would show.
    std::string data((1 << 20) + 17, '\0');
    // The pattern repeats after 251 bytes, a prime, so it does not line up with blocks of a power
    // of two. A block written twice or in the wrong place changes the content.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 131 % 251);
    WPQ_TestWriteFile(src, data);
    ASSERT_EQ(chmod(src.c_str(), 0640), 0);
    // Giving a file to another user needs root, so the test stops here without it.
    ASSERT_EQ(chown(src.c_str(), kNobody, kNobody), 0);
    // With an extra entry the group bits of the mode show the ACL mask. The mask r-- keeps the
    // mode at 0640, which the checks on the copies rely on.
    acl_t acl = acl_from_text("u::rw-,u:1234:r--,g::r--,m::r--,o::---");
    ASSERT_NE(acl, nullptr);
    ASSERT_EQ(acl_set_file(src.c_str(), ACL_TYPE_ACCESS, acl), 0);
    acl_free(acl);
    ASSERT_EQ(setxattr(src.c_str(), "user.comment", "kept", 4, 0), 0) << "the scratch folder keeps extended attributes";
    // Attributes under trusted. need CAP_SYS_ADMIN, which root may lack in a container. The result
    // of setting one therefore decides whether the copies are checked for it.
    const bool trusted = geteuid() == 0 && setxattr(src.c_str(), "trusted.mark", "t", 1, 0) == 0;
    // Has to come after the file is written, since writing sets a new modification time.
    SetTimes(src, 1000000000, 123456700);
    const std::string srcAcl = AclText(src);
    // Makes sure that the file system really stored the entry for user 1234; otherwise the rows
    // that expect no ACL would pass for the wrong reason.
    ASSERT_NE(srcAcl.find("1234"), std::string::npos);

    ZRK_SafeDir srcDir = OpenDir(root);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string out = root + "/out-" + c.label;
        // A folder per row keeps the name copy.bin free, so WPQ_OVERWRITE_NEVER does not choose
        // another name, and the listing can show that no temporary file stayed behind.
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        ZRK_SafeDir dst = OpenDir(out);
        WPQ_FileCopier copier(c.flags, WPQ_OVERWRITE_NEVER, 1 << 20);
        uint64_t bytes = 0;
        uint32_t notes = 0, err = 0;
        char finalName[WPQ_MAX_NAME];
        // The null after the source name means that no earlier record of the file is compared.
        ASSERT_EQ(copier.CopyFile(srcDir.GetFd(), "src.bin", nullptr, dst.GetFd(), "copy.bin", finalName, &bytes,
                                  &notes, &err),
                  1)
            << err;
        EXPECT_STREQ(finalName, "copy.bin");
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(List(out), std::set<std::string>{"copy.bin"});
        EXPECT_EQ(WPQ_TestReadFile(out + "/copy.bin"), data);
        struct stat st = Lstat(out + "/copy.bin");
        // Without the mode flag the process umask still cuts the source's bits: 0640 under umask
        // 077 becomes 0600, and under 022 it stays 0640.
        if (c.mode)
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        else
            EXPECT_EQ(st.st_mode & 07777, 0640u & ~ZRK_SafeDir::ProcessUmask());
        // Comparing two truth values tests both directions: the owner must be nobody when it was
        // asked for and must not be otherwise. The time and ACL checks below work the same way.
        EXPECT_EQ(st.st_uid == kNobody, c.owner);
        EXPECT_EQ(st.st_mtim.tv_sec == 1000000000 && st.st_mtim.tv_nsec == 123456700, c.times);
        EXPECT_EQ(AclText(out + "/copy.bin").find("1234") != std::string::npos, c.acl);
        EXPECT_EQ(Xattr(out + "/copy.bin", "user.comment"), c.xattrs ? "kept" : "");
        if (trusted) {
            EXPECT_EQ(Xattr(out + "/copy.bin", "trusted.mark"), c.xattrs ? "t" : "");
        }
    }
}

// No copy is a set-user-ID or set-group-ID file, whatever flags it carries
// and whoever owns the source (root's set-user-ID program here); where the
// mode bits were asked for (and across file systems, where a move copies
// them) the note says the bits were left out.
TEST(WPQ_FileCopier, CopiesAreNeverSetIdFiles)
{
    const struct {
        const char* label;
        uint32_t flags;
        bool move; // a move across file systems (/dev/shm)
        uint32_t notes;
    } cases[] = {
        {"no flags", 0, false, 0},
        {"mode bits", ZRK_COPY_ATTRIBUTES, false, WPQ_NOTE_SETID},
        {"mode bits and owner", ZRK_COPY_ATTRIBUTES | ZRK_COPY_OWNER, false, WPQ_NOTE_SETID},
        {"owner", ZRK_COPY_OWNER, false, 0},
        {"move across file systems", 0, true, WPQ_NOTE_SETID},
    };
    std::string root = WPQ_TestScratchDir();
    // /dev/shm is a file system in memory, so a move there from a scratch folder on disk cannot be
    // a plain rename. The process id keeps runs at the same time apart.
    std::string shm = "/dev/shm/vandra-setid-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(shm.c_str(), 0755), 0);
    ZRK_SafeDir src = OpenDir(root);
    ZRK_SafeDir far = OpenDir(shm);
    // The three modes set the user bit, the group bit and both, each tried with all rows of the
    // table.
    for (mode_t mode : {04755, 02755, 06711}) {
        for (const auto& c : cases) {
            // The trace shows the mode in decimal, so 04755 appears as 2541.
            SCOPED_TRACE(std::string(c.label) + ", mode " + std::to_string(mode));
            // Written again in each pass because the move row takes the source away. The chmod
            // must follow the write, as writing to a file can clear its set-ID bits.
            WPQ_TestWriteFile(root + "/prog", "#!/bin/true\n");
            ASSERT_EQ(chmod((root + "/prog").c_str(), mode), 0);
            // The passes share the target name copy, so the later ones have to replace what is
            // there.
            WPQ_FileCopier copier(c.flags, WPQ_OVERWRITE_ALWAYS);
            uint32_t err = 0, notes = 0;
            const int done = c.move ? copier.MoveFile(src.GetFd(), "prog", nullptr, far.GetFd(), "copy", nullptr,
                                                      nullptr, &notes, &err)
                                    : copier.CopyFile(src.GetFd(), "prog", nullptr, far.GetFd(), "copy", nullptr,
                                                      nullptr, &notes, &err);
            ASSERT_EQ(done, 1) << err;
            const mode_t made = Lstat(shm + "/copy").st_mode;
            EXPECT_EQ(made & 07000, 0u) << std::oct << made;
            // The exact permission bits are checked only where they are carried, for example 04755
            // giving 0755. In the other rows the umask has a say.
            if (c.flags & ZRK_COPY_ATTRIBUTES || c.move) {
                EXPECT_EQ(made & 0777, mode & 0777) << std::oct << made;
            }
            // A plain copy without the mode flag reports nothing, because nobody asked for the
            // bits. The move has no flags either, but it carries the mode by itself and so has
            // something to report.
            EXPECT_EQ(notes, c.notes);
        }
    }
    system(("rm -rf " + shm).c_str());
}

// A copy that fails at any step leaves neither the file nor its temporary name.
TEST(WPQ_FileCopier, FailedCopiesLeaveNoPartialFile)
{
    std::string root = WPQ_TestScratchDir();
    WPQ_TestWriteFile(root + "/src", std::string(5 << 20, 'x'));
    ASSERT_EQ(mkdir((root + "/out").c_str(), 0777), 0);
    // mkdir applies the umask, so the mode is set again. Without write access for others the child
    // below would fail on the folder and not on the owner.
    ASSERT_EQ(chmod((root + "/out").c_str(), 0777), 0);
    // Both folders are opened before the fork. The child uses the inherited descriptors and does
    // not have to reach the scratch folder by path as nobody.
    ZRK_SafeDir srcDir = OpenDir(root);
    ZRK_SafeDir out = OpenDir(root + "/out");
    uint32_t err = 0;

    // Stopped half-way.
    std::atomic<int> stop{1};
    WPQ_FileCopier stopped(0, WPQ_OVERWRITE_NEVER, 4096);
    // The flag is already 1 when the copy starts, so the outcome does not depend on timing.
    stopped.SetStopFlag(&stop);
    EXPECT_EQ(stopped.CopyFile(srcDir.GetFd(), "src", nullptr, out.GetFd(), "dst", nullptr, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_CANCELED));

    // The file differs from what the report recorded.
    tagWPQ_FILE_EXPECT expect = ExpectOf(root + "/src");
    // One byte of difference in the recorded size is enough for a refusal.
    expect.size += 1;
    WPQ_FileCopier copier(0, WPQ_OVERWRITE_NEVER);
    EXPECT_EQ(copier.CopyFile(srcDir.GetFd(), "src", &expect, out.GetFd(), "dst", nullptr, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_FILE_CHANGED));

    // The owner cannot be carried by an unprivileged account (checked in a
    // child that drops to nobody).
    pid_t pid = fork();
    // The check runs in a child because a process that has given up root cannot take it back for
    // the later tests.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. _exit leaves without running the parent's cleanup code or flushing its copied
        // output buffers.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(10);
        WPQ_FileCopier owner(ZRK_COPY_OWNER, WPQ_OVERWRITE_NEVER);
        uint32_t childErr = 0;
        int rc =
            owner.CopyFile(srcDir.GetFd(), "src", nullptr, out.GetFd(), "dst", nullptr, nullptr, nullptr, &childErr);
        // The exit code is the child's only report, as its googletest results would not reach the
        // parent: 0 for the expected EPERM, 10 when the ids could not be dropped, 11 for another
        // outcome.
        _exit(rc == 0 && childErr == EPERM ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Checked once after all three failures, which used the same folder and target name.
    EXPECT_TRUE(List(root + "/out").empty());
}

// What happens to a name that is already taken, by overwrite mode.
TEST(WPQ_FileCopier, OverwriteModes)
{
    // The source is dated 2000000000. In the older mode an existing file from 100 is replaced,
    // while one from 3000000000 is newer and stays, and the copy goes to "a (2).txt", with the
    // number before the extension. The always mode ignores the times.
    struct Case {
        uint32_t mode;
        time_t existingTime;
        const char* expectName;
        bool replaced;
    } cases[] = {
        {WPQ_OVERWRITE_NEVER, 100, "a (2).txt", false},
        {WPQ_OVERWRITE_OLDER, 100, "a.txt", true},
        {WPQ_OVERWRITE_OLDER, 3000000000, "a (2).txt", false},
        {WPQ_OVERWRITE_ALWAYS, 3000000000, "a.txt", true},
    };
    std::string root = WPQ_TestScratchDir();
    WPQ_TestWriteFile(root + "/a.txt", "new");
    SetTimes(root + "/a.txt", 2000000000, 0);
    ZRK_SafeDir srcDir = OpenDir(root);
    int n = 0;
    for (const Case& c : cases) {
        std::string out = root + "/o" + std::to_string(n++);
        // Each row gets its own folder, so the number in the new name starts from 2 every time.
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        WPQ_TestWriteFile(out + "/a.txt", "old");
        SetTimes(out + "/a.txt", c.existingTime, 0);
        ZRK_SafeDir dst = OpenDir(out);
        WPQ_FileCopier copier(0, c.mode);
        char finalName[WPQ_MAX_NAME];
        uint32_t err = 0;
        ASSERT_EQ(
            copier.CopyFile(srcDir.GetFd(), "a.txt", nullptr, dst.GetFd(), "a.txt", finalName, nullptr, nullptr, &err),
            1);
        EXPECT_STREQ(finalName, c.expectName);
        EXPECT_EQ(WPQ_TestReadFile(out + "/a.txt"), c.replaced ? "new" : "old");
        // A replacement leaves one name and a renamed copy leaves two. A third would be a leftover
        // temporary file.
        EXPECT_EQ(List(out).size(), c.replaced ? 1u : 2u);
    }
}

// Moves rename inside one file system and copy, sync and remove across them;
// a source changed since the scan is never moved.
TEST(WPQ_FileCopier, MoveChecksTheSourceFirst)
{
    std::string root = WPQ_TestScratchDir();
    ASSERT_EQ(mkdir((root + "/out").c_str(), 0755), 0);
    WPQ_TestWriteFile(root + "/a", "alpha");
    WPQ_TestWriteFile(root + "/b", "beta");
    SetTimes(root + "/a", 1500000000, 5);
    tagWPQ_FILE_EXPECT a = ExpectOf(root + "/a");
    // Recorded before the next line rewrites b. The size goes from 4 to 27 bytes, so the change
    // shows even when both writes fall into the same clock tick.
    tagWPQ_FILE_EXPECT b = ExpectOf(root + "/b");
    WPQ_TestWriteFile(root + "/b", "beta changed after the scan");
    ZRK_SafeDir srcDir = OpenDir(root);
    ZRK_SafeDir out = OpenDir(root + "/out");
    WPQ_FileCopier copier(0, WPQ_OVERWRITE_NEVER);
    uint32_t err = 0;
    ASSERT_EQ(copier.MoveFile(srcDir.GetFd(), "a", &a, out.GetFd(), "a", nullptr, nullptr, nullptr, &err), 1);
    EXPECT_FALSE(Exists(root + "/a"));
    EXPECT_EQ(WPQ_TestReadFile(root + "/out/a"), "alpha");
    // The refusal must come before anything is touched: b keeps its new text and nothing appears
    // in out.
    EXPECT_EQ(copier.MoveFile(srcDir.GetFd(), "b", &b, out.GetFd(), "b", nullptr, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_FILE_CHANGED));
    EXPECT_EQ(WPQ_TestReadFile(root + "/b"), "beta changed after the scan");
    EXPECT_FALSE(Exists(root + "/out/b"));

    // Across file systems (the scratch tree and /dev/shm): times and mode kept.
    std::string shm = "/dev/shm/vandra-move-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(shm.c_str(), 0755), 0);
    ZRK_SafeDir far = OpenDir(shm);
    // 0604 is an unlikely result of a default mode and umask, so finding it on the far side shows
    // that the mode was carried.
    ASSERT_EQ(chmod((root + "/out/a").c_str(), 0604), 0);
    // Recorded again because the chmod changed the file after the first record was taken.
    tagWPQ_FILE_EXPECT moved = ExpectOf(root + "/out/a");
    ASSERT_EQ(copier.MoveFile(out.GetFd(), "a", &moved, far.GetFd(), "a", nullptr, nullptr, nullptr, &err), 1) << err;
    EXPECT_FALSE(Exists(root + "/out/a"));
    struct stat st = Lstat(shm + "/a");
    // This is the time set on the original a. It has survived a rename and then a copy, although
    // the copier was given no flags.
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(List(shm), std::set<std::string>{"a"});
    system(("rm -rf " + shm).c_str());
}

TEST(WPQ_FileCopier, LinksAndDeletes)
{
    std::string root = WPQ_TestScratchDir();
    ASSERT_EQ(mkdir((root + "/out").c_str(), 0755), 0);
    WPQ_TestWriteFile(root + "/target", "data");
    ZRK_SafeDir dir = OpenDir(root);
    ZRK_SafeDir out = OpenDir(root + "/out");
    WPQ_FileCopier copier(0, WPQ_OVERWRITE_NEVER);
    uint32_t err = 0;
    // The link holds the full path as it was given, so it does not depend on the folder it lies
    // in.
    ASSERT_EQ(copier.LinkFile((root + "/target").c_str(), out.GetFd(), "target", nullptr, &err), 1);
    char buf[4096] = {};
    // readlink writes no terminating NUL. The zeroed buffer and the size of one less provide it.
    ASSERT_GT(readlink((root + "/out/target").c_str(), buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf), root + "/target");

    // Deleting the link removes the link, never its target.
    tagWPQ_FILE_EXPECT link = ExpectOf(root + "/out/target");
    // The fourth argument asks for a wipe; 0 here means a plain removal.
    ASSERT_EQ(WPQ_FileCopier::DeleteFile(out.GetFd(), "target", &link, 0, 0, &err), 1);
    EXPECT_FALSE(Exists(root + "/out/target"));
    EXPECT_EQ(WPQ_TestReadFile(root + "/target"), "data");

    // A changed file is refused; a wipe of a file with a second name is refused.
    tagWPQ_FILE_EXPECT stale = ExpectOf(root + "/target");
    stale.modificationTime -= 1;
    EXPECT_EQ(WPQ_FileCopier::DeleteFile(dir.GetFd(), "target", &stale, 0, 0, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_FILE_CHANGED));
    // A hard link shares the data, so overwriting the file under one name would also destroy what
    // the other name shows.
    ASSERT_EQ(::link(((root + "/target").c_str()), (root + "/second").c_str()), 0);
    // Recorded afresh because the old record was made stale on purpose and the new link changes
    // the file's link count. This way the refusal is due to the second name.
    tagWPQ_FILE_EXPECT now = ExpectOf(root + "/target");
    EXPECT_EQ(WPQ_FileCopier::DeleteFile(dir.GetFd(), "target", &now, 1, 0, &err), 0);
    EXPECT_EQ(WPQ_TestReadFile(root + "/second"), "data");
    ASSERT_EQ(unlink((root + "/second").c_str()), 0);
    now = ExpectOf(root + "/target");
    // With the second name gone the same wipe is accepted.
    ASSERT_EQ(WPQ_FileCopier::DeleteFile(dir.GetFd(), "target", &now, 1, 1, &err), 1);
    EXPECT_FALSE(Exists(root + "/target"));
}

// Links planted in the output folder or a source tree are never followed.
TEST(ZRK_SafeDir, NeverPassesThroughLinks)
{
    std::string root = WPQ_TestScratchDir();
    ASSERT_EQ(mkdir((root + "/out").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(symlink((root + "/elsewhere").c_str(), (root + "/out/Group").c_str()), 0);
    ZRK_SafeDir out = OpenDir(root + "/out");
    ZRK_SafeDir cls;
    uint32_t err = 0;
    // The 1 asks for missing folders to be created. Had the link been followed, Class would have
    // appeared in elsewhere, which the listing below rules out.
    EXPECT_EQ(cls.OpenBelow(out, "Group/Class", 1, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_UNSAFE_PATH));
    EXPECT_TRUE(List(root + "/elsewhere").empty());
    for (const char* bad : {"../up", "a/../../b", "/abs/..", ".."}) {
        EXPECT_EQ(cls.OpenBelow(out, bad, 1, &err), 0) << bad;
        EXPECT_EQ(err, uint32_t(ZRK_ERR_UNSAFE_PATH)) << bad;
    }
    // Shows that the refusals came before anything was made: a path such as a/../../b left no
    // folder a behind.
    EXPECT_EQ(List(root + "/out"), std::set<std::string>{"Group"});

    // A source folder swapped for a link after the scan: refused below the
    // trusted root, while the root itself may be reached through a link.
    ASSERT_EQ(mkdir((root + "/tree").c_str(), 0755), 0);
    ASSERT_EQ(symlink((root + "/elsewhere").c_str(), (root + "/tree/sub").c_str()), 0);
    ASSERT_EQ(symlink((root + "/tree").c_str(), (root + "/treelink").c_str()), 0);
    ZRK_SafeDir src;
    // The second argument is the trusted root. The link treelink is accepted as that root, but sub
    // below it is a link too and is refused.
    EXPECT_EQ(src.Open((root + "/treelink/sub").c_str(), (root + "/treelink").c_str(), &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_UNSAFE_PATH));
    EXPECT_EQ(src.Open((root + "/treelink").c_str(), (root + "/treelink").c_str(), &err), 1);
    // Without a trusted root the same link is refused, so the exception depends on the caller
    // naming the root.
    EXPECT_EQ(src.Open((root + "/treelink").c_str(), nullptr, &err), 0);

    // Hostile names are plain bytes.
    const char* names[] = {"new\nline", "$(touch pwned)", "a \"quoted\" 'name'", "semi;colon|pipe&", "-rf", "\xff\xfe"};
    WPQ_FileCopier copier(0, WPQ_OVERWRITE_NEVER);
    ZRK_SafeDir tree = OpenDir(root + "/tree");
    // With no link in the way, both missing levels are created. The handle is the one that failed
    // above, so a refused open leaves it fit for use.
    ASSERT_EQ(cls.OpenBelow(out, "Safe/Class", 1, &err), 1);
    for (const char* name : names) {
        // The file's own name is its content, so a copy that ended up under another name would be
        // noticed.
        WPQ_TestWriteFile(root + "/tree/" + name, name);
        ASSERT_EQ(copier.CopyFile(tree.GetFd(), name, nullptr, cls.GetFd(), name, nullptr, nullptr, nullptr, &err), 1)
            << name;
        EXPECT_EQ(WPQ_TestReadFile(root + "/out/Safe/Class/" + name), name);
    }
    // The name $(touch pwned) has no folder in it, so a shell would have made the file in the
    // current directory.
    EXPECT_FALSE(Exists("pwned"));
}
