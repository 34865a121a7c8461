// The file object on real files in a scratch folder: modes, lines, 64-bit
// positions of a sparse file, properties, and the path and system services.
#include "ZRK_Error.h"
#include "ZRK_File.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "ZRK_System.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Exercises ZRK_File and the path and system services on real files and compares results, error
// codes and the bytes on disk. Each FileTest gets its own scratch folder, removed with its
// contents afterwards. WriteText and Contents prepare and read back files through ZRK_File itself,
// so a fault in plain opening, reading or writing shows up in many tests at once. Steps that drop
// rights or rename the host run in a forked child, which reports by exit code so that the test
// process keeps its own state.
class FileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/zrk-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }
    std::string PathOf(const char* name) const { return m_dir + "/" + name; }
    // Reads once, so at most 4096 bytes come back. Failures are returned as text, which lets a
    // table expect "<cannot open>" like any other content.
    static std::string Contents(const std::string& path)
    {
        ZRK_File file;
        uint32_t err = 0, done = 0;
        char buffer[4096];
        if (!file.Open(path.c_str(), ZRK_FILE_MODE_READ, &err)) return "<cannot open>";
        if (!file.Read(buffer, sizeof buffer, &done, &err)) return "<cannot read>";
        // The length comes from the count, as the buffer has no terminator of its own.
        return std::string(buffer, done);
    }
    // Replaces any earlier content. An ASSERT here leaves only this helper; the calling test goes
    // on with its failure recorded.
    static void WriteText(const std::string& path, const char* text)
    {
        ZRK_File file;
        uint32_t err = 0;
        ASSERT_EQ(file.Open(path.c_str(), ZRK_FILE_MODE_NEW, &err), 1) << err;
        ASSERT_EQ(file.Write(text, static_cast<uint32_t>(strlen(text)), nullptr, &err), 1);
        ASSERT_EQ(file.Close(&err), 1);
    }

    std::string m_dir;
};

} // namespace

TEST_F(FileTest, OpenModes)
{
    const std::string existing = PathOf("existing"), missing = PathOf("missing"), folder = m_dir;
    WriteText(existing, "old content");
    // Pins the number behind the combined flags; the first case below passes it as a plain number.
    EXPECT_EQ(ZRK_FILE_MODE_NEW, 1556u);
    // A null contentAfter means that the path must not exist afterwards. Opening an existing file
    // with OPEN_ALWAYS keeps its bytes and writes from the start, so "new" over "old content"
    // gives "new content", while APPEND gives "old contentnew". The flags that create or empty a
    // file are refused without WRITE, and two of them together are refused as well.
    struct Case {
        const std::string* path;
        uint32_t mode;
        int result;
        uint32_t err;
        const char* contentAfter; // of the path, after writing "new" when open
    } cases[] = {
        {&existing, 1556, 1, 0, "new"},
        {&existing, ZRK_FILE_WRITE | ZRK_FILE_CREATE_ALWAYS, 1, 0, "new"},
        {&existing, ZRK_FILE_WRITE | ZRK_FILE_OPEN_ALWAYS, 1, 0, "new content"},
        {&existing, ZRK_FILE_WRITE | ZRK_FILE_APPEND, 1, 0, "old contentnew"},
        {&existing, ZRK_FILE_WRITE | ZRK_FILE_CREATE_NEW, 0, EEXIST, "old content"},
        {&existing, ZRK_FILE_READ, 1, 0, "old content"},
        {&existing, ZRK_FILE_SEQUENTIAL, 0, ZRK_ERR_INVALID_ARG, "old content"},
        {&existing, ZRK_FILE_READ | ZRK_FILE_CREATE_ALWAYS, 0, ZRK_ERR_INVALID_ARG, "old content"},
        {&existing, ZRK_FILE_WRITE | ZRK_FILE_CREATE_ALWAYS | ZRK_FILE_CREATE_NEW, 0, ZRK_ERR_INVALID_ARG,
         "old content"},
        {&existing, ZRK_FILE_WRITE | 0x8000, 0, ZRK_ERR_INVALID_ARG, "old content"},
        {&missing, ZRK_FILE_READ, 0, ENOENT, nullptr},
        {&missing, ZRK_FILE_WRITE, 0, ENOENT, nullptr},
        {&missing, ZRK_FILE_WRITE | ZRK_FILE_CREATE_NEW, 1, 0, "new"},
        {&folder, ZRK_FILE_READ, 0, EISDIR, "<cannot open>"},
    };
    for (const Case& c : cases) {
        // Puts both paths back to their starting state, since the cases before may have rewritten
        // one and created the other.
        WriteText(existing, "old content");
        unlink(missing.c_str());
        ZRK_File file;
        uint32_t err = 0;
        EXPECT_EQ(file.Open(c.path->c_str(), c.mode, &err), c.result) << "mode " << c.mode;
        // The requested mode is reported even when Open refused it, so it does not tell whether
        // the file is open.
        EXPECT_EQ(file.GetOpenMode(), c.mode);
        if (c.result) {
            uint32_t done = 0;
            int wrote = file.Write("new", 3, &done, &err);
            // A file opened for reading alone refuses the write, yet it must still close without
            // an error.
            EXPECT_EQ(wrote, (c.mode & ZRK_FILE_WRITE) ? 1 : 0) << "mode " << c.mode;
            EXPECT_EQ(file.Close(&err), 1);
        } else {
            EXPECT_EQ(err, c.err) << "mode " << c.mode;
        }
        if (c.contentAfter)
            EXPECT_EQ(Contents(*c.path), c.contentAfter) << "mode " << c.mode;
        else
            EXPECT_EQ(access(c.path->c_str(), F_OK), -1) << "mode " << c.mode;
    }
}

TEST_F(FileTest, RefusedWriteOfAnUnprivilegedAccountReportsTheSystemError)
{
    const std::string path = PathOf("readonly");
    WriteText(path, "keep");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // mkdtemp makes the folder with mode 0700. Left so, the child would get EACCES from the folder
    // and the file's own mode would go untested.
    ASSERT_EQ(chmod(m_dir.c_str(), 0755), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The tests run as root, which may write anything: drop to nobody.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        ZRK_File file;
        uint32_t err = 0;
        // This mode empties an existing file, so the "keep" read back at the end proves that the
        // refusal came before any change.
        int opened = file.Open(path.c_str(), ZRK_FILE_MODE_NEW, &err);
        // Exit code 1 means a wrong result, and 2 above means that the rights could not be
        // dropped.
        _exit(opened == 0 && err == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Contents(path), "keep");
}

TEST_F(FileTest, LinesAndFormattedText)
{
    const std::string path = PathOf("lines.txt");
    {
        // The inner scope ends before the file is opened again, so the destructor has closed it
        // and the text is complete on disk.
        ZRK_File file;
        uint32_t err = 0;
        ASSERT_EQ(file.Open(path.c_str(), ZRK_FILE_MODE_NEW, &err), 1);
        EXPECT_EQ(file.WriteString("first"), 1);
        // WriteString adds the line break itself, so an empty text makes an empty line.
        // WriteStringEx adds none: the "dos" line brings its own, and the 3000 characters are
        // ended by the empty WriteString after them.
        EXPECT_EQ(file.WriteString(""), 1);
        EXPECT_EQ(file.WriteStringEx("%s %" PRIu64 "\r\n", "dos", static_cast<uint64_t>(5000000000ull)), 1);
        EXPECT_EQ(file.WriteStringEx("%s", std::string(3000, 'x').c_str()), 1) << "longer than any fixed buffer";
        EXPECT_EQ(file.WriteString(""), 1);
        EXPECT_EQ(file.WriteStringEx("0123456789"), 1); // last line without a line break
    }
    ZRK_File file;
    uint32_t err = 0;
    ASSERT_EQ(file.Open(path.c_str(), ZRK_FILE_MODE_READ, &err), 1);
    char line[4096];
    // The line read back has neither "\n" nor "\r\n", so the "dos" line ends at its last digit.
    const std::string expect[] = {"first", "", "dos 5000000000", std::string(3000, 'x')};
    for (const std::string& e : expect) {
        ASSERT_EQ(file.ReadString(line, sizeof line, &err), 1) << err;
        EXPECT_EQ(line, e);
    }
    EXPECT_EQ(file.IsEof(), 0);
    char small[8];
    const uint64_t before = file.GetPos();
    // The line has 10 characters and needs 11 bytes with its terminator, but only 8 are offered.
    EXPECT_EQ(file.ReadString(small, sizeof small, &err), 0);
    EXPECT_EQ(err, ZRK_ERR_TEXT_TOO_LONG);
    EXPECT_EQ(file.GetPos(), before) << "a refused line stays to be read again";
    // Exactly 10 characters and the terminator: the smallest buffer that takes the line.
    ASSERT_EQ(file.ReadString(line, 11, &err), 1);
    EXPECT_STREQ(line, "0123456789");
    EXPECT_EQ(file.IsEof(), 1);
    // Set to a value other than zero to show that ReadString clears it. A result of 0 with code 0
    // is how a caller tells the end of the file from a failure.
    err = 99;
    EXPECT_EQ(file.ReadString(line, sizeof line, &err), 0);
    EXPECT_EQ(err, 0u) << "end of file is no error";
}

TEST_F(FileTest, PositionBeyondFourGigabytesInASparseFile)
{
    const std::string path = PathOf("sparse");
    ZRK_File file;
    uint32_t err = 0, done = 0;
    ASSERT_EQ(file.Open(path.c_str(), ZRK_FILE_READ | ZRK_FILE_WRITE | ZRK_FILE_CREATE_NEW, &err), 1);
    // Equals 1 * 2^32 + 705032704, so the high part is 1 and a position cut to 32 bits would land
    // elsewhere.
    const uint64_t far = 5000000000ull;
    ASSERT_EQ(file.SetPos(far, &err), 1) << err;
    EXPECT_EQ(file.GetPos(), far);
    EXPECT_EQ(file.GetPosHigh(), 1u);
    // Writing past the end leaves a gap that was never written, which makes the file sparse, and
    // its size is still counted from the start.
    ASSERT_EQ(file.Write("tail", 4, &done, &err), 1);
    uint64_t size = 0;
    ASSERT_EQ(file.GetFileSize(&size, &err), 1);
    EXPECT_EQ(size, far + 4);

    const uint64_t split = (1ull << 32) + 16;
    ASSERT_EQ(file.Seek(split, &err), 1);
    uint32_t high = 0, low = 0;
    ASSERT_EQ(file.GetCurrentPos(&high, &low), 1);
    EXPECT_EQ(high, 1u);
    EXPECT_EQ(low, 16u);

    // Passes the same position as two halves, which must lead to the bytes written through SetPos.
    ASSERT_EQ(file.Seek(static_cast<uint32_t>(far >> 32), static_cast<uint32_t>(far), &err), 1);
    char back[8] = {};
    ASSERT_EQ(file.Read(back, sizeof back, &done, &err), 1);
    EXPECT_EQ(done, 4u) << "a read at the end returns what there is";
    EXPECT_EQ(std::string(back, done), "tail");
    EXPECT_EQ(file.IsEof(), 1);

    uint32_t attributes = 0;
    ASSERT_EQ(file.GetProperties(&attributes, nullptr, nullptr), 1);
    // Masked, so that other attribute bits do not matter; both of these must be set.
    EXPECT_EQ(attributes & (ZRK_ATTR_SPARSE | ZRK_ATTR_ARCHIVE), ZRK_ATTR_SPARSE | ZRK_ATTR_ARCHIVE);

    ASSERT_EQ(file.SetFileSize(10, &err), 1);
    ASSERT_EQ(file.GetFileSize(&size, &err), 1);
    EXPECT_EQ(size, 10u);
}

TEST_F(FileTest, SetPosSplitsIntoHighAndLowParts)
{
    // Catches what SetPos hands on. It works because the two-part Seek is virtual, and no real
    // file is needed since the override answers 1 itself.
    struct RecordingFile : ZRK_File {
        using ZRK_File::Seek;
        int Seek(uint32_t high, uint32_t low, uint32_t* err) override
        {
            seenHigh = high;
            seenLow = low;
            return 1;
        }
        uint32_t seenHigh = 0, seenLow = 0;
    } file;
    uint32_t err = 0;
    ASSERT_EQ(file.SetPos((1ull << 32) + 16, &err), 1);
    EXPECT_EQ(file.seenHigh, 1u);
    EXPECT_EQ(file.seenLow, 16u);
}

TEST_F(FileTest, ClosedFileAnswersWithErrors)
{
    ZRK_File file;
    // A count other than zero, so that the failed Read is seen to reset it.
    uint32_t err = 0, done = 7;
    char buffer[4];
    // The failure value is not all 64 bits set: a caller must compare with 0xFFFFFFFF, which is
    // also the position one byte short of 4 GiB.
    EXPECT_EQ(file.GetPos(), 0xFFFFFFFFull) << "only the low 32 bits are set";
    EXPECT_EQ(file.GetPosHigh(), 0xFFFFFFFFu);
    EXPECT_EQ(file.Read(buffer, sizeof buffer, &done, &err), 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(err, static_cast<uint32_t>(EBADF));
    EXPECT_EQ(file.WriteString("x"), 0);
    EXPECT_EQ(file.GetHardLinks(), 0u);
    EXPECT_EQ(file.Flush(), 0);
    // Closing a file that was never opened counts as success, so cleanup code may call it without
    // a check.
    EXPECT_EQ(file.Close(&err), 1);
}

TEST_F(FileTest, HardLinksAndIdentity)
{
    const std::string path = PathOf("a"), link = PathOf("b");
    WriteText(path, "data");
    // The leading colons are needed because the local string named link hides the system call.
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    ZRK_File one, two;
    uint32_t err = 0;
    ASSERT_EQ(one.Open(path.c_str(), ZRK_FILE_READ, &err), 1);
    ASSERT_EQ(two.Open(link.c_str(), ZRK_FILE_READ, &err), 1);
    EXPECT_EQ(one.GetHardLinks(), 2u);
    uint32_t device1 = 0, device2 = 0, attributes = 0;
    uint64_t inode1 = 0, inode2 = 0;
    // Each of the three results may be left out with a null pointer, as the next call does with
    // the attributes.
    ASSERT_EQ(one.GetProperties(&attributes, &device1, &inode1), 1);
    ASSERT_EQ(two.GetProperties(nullptr, &device2, &inode2), 1);
    EXPECT_EQ(device1, device2);
    EXPECT_EQ(inode1, inode2);
    EXPECT_EQ(attributes & ZRK_ATTR_SPARSE, 0u);
}

TEST_F(FileTest, BufferedWritesReachTheFileOnFlushAndKeepTheirOrderWithReads)
{
    const std::string path = PathOf("mixed");
    ZRK_File file;
    uint32_t err = 0, done = 0;
    ASSERT_EQ(
        file.Open(path.c_str(), ZRK_FILE_READ | ZRK_FILE_WRITE | ZRK_FILE_CREATE_ALWAYS | ZRK_FILE_BUFFERED, &err), 1);
    ASSERT_EQ(file.WriteStringEx("abcdef"), 1);
    // Counts the six bytes just written, whether or not they have left the buffer.
    EXPECT_EQ(file.GetPos(), 6u);
    ASSERT_EQ(file.Flush(), 1);
    // Opens the path a second time, so it sees only what Flush has passed on to the system.
    EXPECT_EQ(Contents(path), "abcdef");
    ASSERT_EQ(file.SetPos(2, &err), 1);
    char two[2];
    ASSERT_EQ(file.Read(two, 2, &done, &err), 1);
    EXPECT_EQ(std::string(two, 2), "cd");
    // The read of "cd" from position 2 ended at 4, so "XY" replaces "ef". Buffering may have read
    // further ahead, and the write must not land where that ended.
    ASSERT_EQ(file.Write("XY", 2, &done, &err), 1) << "a write after a read lands at the read position";
    ASSERT_EQ(file.Close(&err), 1);
    EXPECT_EQ(Contents(path), "abcdXY");
}

TEST(FileSys, NormalizePath)
{
    // Exactly two leading slashes are kept, while three become one. The ".." stays because a may
    // be a symbolic link, and then dropping "a/.." as text would name another file.
    struct Case {
        const char* in;
        int absolute;
        const char* out;
    } cases[] = {
        {"/a//b/./c/", 0, "/a/b/c"},
        {"//host/share//dir", 0, "//host/share/dir"},
        {"///a", 0, "/a"},
        {"/", 0, "/"},
        {"a/../b", 0, "a/../b"},
        {"./", 0, "."},
        {"dir\\name", 0, "dir\\name"}, // a backslash is a byte of a name here
    };
    char out[ZRK_PATH_SIZE];
    for (const Case& c : cases) {
        EXPECT_EQ(ZRK_NormalizePath(c.in, out, sizeof out, c.absolute), 1) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    char cwd[ZRK_PATH_SIZE];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(ZRK_NormalizePath("x/./y", out, sizeof out, 1), 1);
    // In the root folder the prefix is left out, or the expected path would begin with two
    // slashes.
    EXPECT_EQ(std::string(out), std::string(strcmp(cwd, "/") ? cwd : "") + "/x/y");

    // The result needs 8 bytes with its terminator and 6 are offered. The old text shows that a
    // refusal empties the buffer.
    char small[6] = "keep";
    EXPECT_EQ(ZRK_NormalizePath("/abcdef", small, sizeof small, 0), 0) << "refused, never cut";
    EXPECT_STREQ(small, "");
    EXPECT_EQ(ZRK_NormalizePath("", out, sizeof out, 0), 0);
    EXPECT_EQ(ZRK_NormalizePath(nullptr, out, sizeof out, 0), 0);
}

TEST_F(FileTest, TempDirIsPrivateAndDeleteFileRemovesFiles)
{
    const char* oldTmp = getenv("TMPDIR");
    // Copied, because changing the variable may invalidate the text that getenv returned.
    // Afterwards the old pointer is only tested for null.
    std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", m_dir.c_str(), 1);
    char temp[ZRK_PATH_SIZE];
    EXPECT_EQ(ZRK_GetTempDir(temp, sizeof temp, 0), 0) << "not made without create";
    ASSERT_EQ(ZRK_GetTempDir(temp, sizeof temp, 1), 1);
    EXPECT_EQ(std::string(temp), m_dir + "/vandra-" + std::to_string(geteuid()));
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder would not pass as one.
    ASSERT_EQ(lstat(temp, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    char small[8];
    EXPECT_EQ(ZRK_GetTempDir(small, sizeof small, 1), 0);

    // A folder of that name planted by another account is refused.
    ASSERT_EQ(chown(temp, 65534, 65534), 0);
    // The folder still has mode 0700, so its owner is the one thing that can make the call refuse.
    EXPECT_EQ(ZRK_GetTempDir(temp, sizeof temp, 1), 0);
    // The environment belongs to the whole process, so later tests would otherwise look for their
    // temporary folder in one that is gone.
    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    const std::string path = PathOf("gone");
    WriteText(path, "x");
    uint32_t err = 0;
    EXPECT_EQ(ZRK_DeleteFile(path.c_str(), &err), 1);
    EXPECT_EQ(access(path.c_str(), F_OK), -1);
    EXPECT_EQ(ZRK_DeleteFile(path.c_str(), &err), 0);
    EXPECT_EQ(err, static_cast<uint32_t>(ENOENT));
    EXPECT_EQ(ZRK_DeleteFile(m_dir.c_str(), &err), 0) << "a folder is not deleted";
}

TEST(SystemInfo, HostNameAndProcessId)
{
    char name[ZRK_NAME_SIZE];
    ASSERT_EQ(ZRK_GetHostName(name, sizeof name), 1);
    char expect[ZRK_NAME_SIZE] = {};
    // One byte less than the array, which starts as zeros: gethostname need not add a terminator
    // when it cuts a long name.
    gethostname(expect, sizeof expect - 1);
    EXPECT_STREQ(name, expect);
    char tiny[2] = "k";
    // Two bytes hold one character and the terminator, so a one-letter host name would fit and
    // prove nothing.
    if (strlen(expect) >= 2) {
        EXPECT_EQ(ZRK_GetHostName(tiny, sizeof tiny), 0);
        EXPECT_STREQ(tiny, "");
    }
    EXPECT_EQ(ZRK_GetProcId(), static_cast<uint32_t>(getpid()));
}

// The name is kept a while (commands ask for it by the thousand), but a new
// one is seen within a second: a child in its own host-name namespace
// renames its computer and asks.
TEST(SystemInfo, ANewHostNameIsSeenWithinASecond)
{
    if (geteuid() != 0) GTEST_SKIP() << "a host-name namespace needs root";
    char before[ZRK_NAME_SIZE];
    // Asking before the fork fills the kept name, and the child inherits it. Without this the
    // child would have no old name to get past.
    ASSERT_EQ(ZRK_GetHostName(before, sizeof before), 1);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: only after unshare does the new name stay with the child and spare
        // the real host. sethostname takes the length without a terminator, 12 for this name. Exit
        // code 3 makes the parent skip the test.
        if (unshare(CLONE_NEWUTS) != 0 || sethostname("renamed-host", 12) != 0) _exit(3);
        char name[ZRK_NAME_SIZE];
        // Fifteen tries 100 ms apart give about 1.5 s, which leaves half a second of slack over
        // the promised one.
        for (int i = 0; i < 15; ++i) {
            if (ZRK_GetHostName(name, sizeof name) && strcmp(name, "renamed-host") == 0) _exit(0);
            usleep(100 * 1000);
        }
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no host-name namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the new host name was not seen within 1.5 s";
}
