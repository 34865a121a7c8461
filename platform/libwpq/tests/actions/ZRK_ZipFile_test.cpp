/*
 * Judges the zip writer from outside: archives are built in a scratch directory, then read by
 * unzip and Python instead of the writer's own code. RunShell runs such a tool and hands back its
 * output and wait status, while AddPath lends AddFile an open descriptor together with its stat
 * data. Both tests go through Create, AddFile and Close in that order and compare directory
 * listings to see when an archive's name appears.
 */
#include "FileActionTestKit.h"
#include "ZRK_Error.h"
#include "actions/ZRK_ZipFile.h"

#include <cstdio>
#include <cstdlib>

using namespace FileActionTestKit;

namespace
{

// The status is -1 when the pipe can't be opened, otherwise the wait status from pclose, so 0
// means the command exited with 0. Only standard output is captured, which is why callers add
// 2>&1.
std::string RunShell(const std::string& command, int* status)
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

int AddPath(ZRK_ZipFile& zip, const std::string& path, const char* entry, uint32_t* err)
{
    int fd = open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << path;
    struct stat st;
    fstat(fd, &st);
    int rc = zip.AddFile(fd, entry, st, nullptr, err);
    close(fd);
    return rc;
}

} // namespace

// An archive of hostile names and a multi-block file passes "unzip -t" and
// unpacks to the same bytes.
TEST(ZRK_ZipFile, ArchiveAcceptedByUnzip)
{
    std::string root = WPQ_TestScratchDir();
    std::string big(3 * 1024 * 1024 + 5, '\0');
    // The pattern varies from byte to byte, so a lost or swapped block shows up in the comparison:
    // i = 1 gives 7919 >> 3 = 989, low byte 221, and i = 2 gives 1979, low byte 187.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 3);
    WPQ_TestWriteFile(root + "/big", big);
    WPQ_TestWriteFile(root + "/odd", "odd");
    WPQ_TestWriteFile(root + "/empty", "");
    ZRK_SafeDir dir = OpenDir(root);
    ZRK_ZipFile zip;
    uint32_t err = 0;
    ASSERT_EQ(zip.Create(dir.GetFd(), "files.zip", 1, &err), 1) << err;
    ASSERT_EQ(AddPath(zip, root + "/big", "Group/Class/big.bin", &err), 1);
    ASSERT_EQ(AddPath(zip, root + "/odd", "Group/Class/$(touch x) \"q\" 'q'.txt", &err), 1);
    ASSERT_EQ(AddPath(zip, root + "/empty", "Group/empty", &err), 1);
    // Names of UTF-8 carry the flag that says so; other bytes go as they are.
    ASSERT_EQ(AddPath(zip, root + "/odd", "Group/\xc3\xa9t\xc3\xa9.txt", &err), 1);
    ASSERT_EQ(AddPath(zip, root + "/odd", "Group/latin\xe9.txt", &err), 1);
    EXPECT_FALSE(Exists(root + "/files.zip")) << "visible before Close";
    // A refused name must not spoil the archive: Close still succeeds below, and the count holds
    // just the five accepted entries.
    for (const char* bad : {"../escape", "/abs", "a/../b", "a//b", ""}) {
        EXPECT_EQ(AddPath(zip, root + "/odd", bad, &err), 0) << bad;
        EXPECT_EQ(err, uint32_t(ZRK_ERR_UNSAFE_PATH));
    }
    ASSERT_EQ(zip.Close(&err), 1) << err;
    EXPECT_EQ(zip.GetFileCount(), 5u);
    int status = 0;
    EXPECT_EQ(List(root), (std::set<std::string>{"big", "empty", "files.zip", "odd"}));
    // 0x800 is the zip flag for UTF-8 names, so Python prints 2048 after a flagged name and 0
    // after the others.
    std::string flags =
        RunShell("/usr/bin/python3 -c 'import sys,zipfile; "
                 "[print(i.filename, i.flag_bits & 0x800) for i in zipfile.ZipFile(sys.argv[1]).infolist()]' '" +
                     root + "/files.zip' 2>&1",
                 &status);
    EXPECT_NE(flags.find("Group/Class/big.bin 2048"), std::string::npos) << flags;
    EXPECT_NE(flags.find("Group/\xc3\xa9t\xc3\xa9.txt 2048"), std::string::npos) << flags;
    EXPECT_NE(flags.find("latin"), std::string::npos) << flags;
    EXPECT_EQ(flags.find("latin\xc3\xa9.txt 2048"), std::string::npos) << flags;

    std::string test = RunShell("unzip -t '" + root + "/files.zip' 2>&1", &status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    ASSERT_EQ(mkdir((root + "/x").c_str(), 0755), 0);
    // Unpacking in x keeps the results apart from the sources, and && lets a failed cd show in the
    // status.
    RunShell("cd '" + root + "/x' && unzip -q ../files.zip 2>&1", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(WPQ_TestReadFile(root + "/x/Group/Class/big.bin"), big);
    EXPECT_EQ(WPQ_TestReadFile(root + "/x/Group/Class/$(touch x) \"q\" 'q'.txt"), "odd");
}

// An archive that is abandoned or cut short never takes its final name.
TEST(ZRK_ZipFile, AbortedArchiveLeavesNothing)
{
    std::string root = WPQ_TestScratchDir();
    WPQ_TestWriteFile(root + "/a", std::string(1 << 20, 'a'));
    ZRK_SafeDir dir = OpenDir(root);
    uint32_t err = 0;
    {
        ZRK_ZipFile zip;
        ASSERT_EQ(zip.Create(dir.GetFd(), "gone.zip", 1, &err), 1);
        ASSERT_EQ(AddPath(zip, root + "/a", "a", &err), 1);
    } // destroyed without Close
    ZRK_ZipFile zip;
    ASSERT_EQ(zip.Create(dir.GetFd(), "cut.zip", 1, &err), 1);
    int fd = open((root + "/a").c_str(), O_RDONLY);
    struct stat st;
    fstat(fd, &st);
    // The flag is already set when AddFile starts, so the entry is cut short and the following
    // Close has to fail too.
    std::atomic<int> stop{1};
    EXPECT_EQ(zip.AddFile(fd, "a", st, &stop, &err), 0);
    close(fd);
    EXPECT_EQ(zip.Close(&err), 0);
    // The second zip object still exists here, so the cleanup can't be left to its destructor.
    EXPECT_EQ(List(root), std::set<std::string>{"a"});
}
