// Directory listings on real trees: filters, flags, depth, lookups, errors
// (including a folder the listing account may not read).
#include "ZRK_ConfigObj.h"
#include "ZRK_Directory.h"
#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// Builds a small real tree for each test and checks what ZRK_Directory reports about it. MakeTree
// writes the files, Parse fills a listing object, and Names flattens its linked items into a
// vector, so that order and content are compared in one step. The expected counts, sizes and
// limits in the tests are worked out from the files written here, so a change to the tree changes
// those numbers too. Checks that need an ordinary account run in a forked child, which answers
// through its exit code.
std::string MakeTree()
{
    const char* home = getenv("VANDRA_HOME");
    // One tree per test: CTest runs the tests in parallel processes.
    std::string root = std::string(home ? home : "/tmp/vandra-test-home") + "/scratch/ZRK_Directory." +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    // Leftovers of an earlier run would add names and bytes to the listing. A path that does not
    // exist is no error here.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/sub/deeper");
    std::filesystem::create_directories(root + "/Alpha");
    // Each temporary stream closes at the end of its statement, so the bytes are in the file
    // before a test calls Parse.
    std::ofstream(root + "/b.txt") << "12345";
    std::ofstream(root + "/a.TXT") << "1";
    std::ofstream(root + "/c.pdf") << "123";
    std::ofstream(root + "/.hidden") << "xx";
    std::ofstream(root + "/sub/inner.txt") << "1234567";
    std::ofstream(root + "/sub/deeper/far.txt") << "1";
    return root;
}

// Keeps the order of the links, so comparing the result with a literal vector also checks the
// sorting.
std::vector<std::string> Names(const tagZRK_DIR_LIST* list)
{
    std::vector<std::string> names;
    for (const tagZRK_DIR_ITEM* item = list->first; item; item = item->next)
        names.push_back(item->name);
    return names;
}

} // namespace

TEST(Directory, ListsSortedWithFilterAndDetails)
{
    std::string root = MakeTree();
    ZRK_Directory dir;
    // Starts at a value other than zero, so that the check below proves Parse wrote the code on
    // success.
    uint32_t err = 1;
    ASSERT_EQ(dir.Parse(root.c_str(), "*", ZRK_PARSE_DETAILS, 0, 1, &err), 1);
    EXPECT_EQ(err, 0u);
    // The order is by byte value: capitals come before small letters, and the dot of ".hidden"
    // before both.
    EXPECT_EQ(Names(dir.GetDirList()), (std::vector<std::string>{"Alpha", "sub"}));
    EXPECT_EQ(Names(dir.GetFileList()), (std::vector<std::string>{".hidden", "a.TXT", "b.txt", "c.pdf"}));
    EXPECT_EQ(dir.GetFileList()->count, 4u);
    // 2 + 1 + 5 + 3 bytes of the four files at the top. The 7 bytes of sub/inner.txt are not in
    // the sum at depth 0.
    EXPECT_EQ(dir.GetTotalSize(), 11u);
    // The expected name is fixed, so the test depends on being run as root.
    EXPECT_STREQ(dir.GetUserName(), "root");
    EXPECT_TRUE(dir.GetAttributes() & ZRK_ATTR_DIRECTORY);
    EXPECT_GT(dir.GetDate()->modificationTime, 0u);

    tagZRK_DIR_ITEM* item = nullptr;
    ASSERT_EQ(dir.GetFile("b.txt", &item), 1);
    EXPECT_EQ(item->size, 5u);
    EXPECT_TRUE(item->attributes & ZRK_ATTR_ARCHIVE);
    EXPECT_EQ(dir.IsFileExists("B.txt"), 0);
    // Files and folders are looked up apart: a file's name is not found among the folders.
    EXPECT_EQ(dir.GetDir("b.txt", &item), 0);
    EXPECT_EQ(dir.IsDirExists("sub"), 1);

    // The filter applies to files alone: with "*.txt" both folders stay listed although neither
    // name matches. Patterns are separated by a semicolon, a space after it does no harm, and an
    // empty filter takes every file as "*" does.
    struct {
        const char* filter;
        uint32_t flags;
        std::vector<std::string> files;
        size_t dirs;
    } cases[] = {
        {"*.txt", 0, {"b.txt"}, 2},
        {"*.txt; *.TXT", 0, {"a.TXT", "b.txt"}, 2},
        {"*.*", ZRK_PARSE_NO_HIDDEN, {"a.TXT", "b.txt", "c.pdf"}, 2},
        {"", ZRK_PARSE_NO_DIRS, {".hidden", "a.TXT", "b.txt", "c.pdf"}, 0},
        {"*", ZRK_PARSE_NO_FILES, {}, 2},
    };
    for (const auto& c : cases) {
        ZRK_Directory d;
        ASSERT_EQ(d.Parse(root.c_str(), c.filter, c.flags, 0, 0, &err), 1);
        EXPECT_EQ(Names(d.GetFileList()), c.files) << c.filter;
        EXPECT_EQ(d.GetDirList()->count, c.dirs) << c.filter;
    }

    // Equal listings sign alike; a changed file changes the signature.
    ZRK_Directory again;
    ASSERT_EQ(again.Parse(root.c_str(), "*", ZRK_PARSE_DETAILS, 0, 1, &err), 1);
    EXPECT_EQ(memcmp(again.GetSignature(), dir.GetSignature(), 32), 0);
    // The file grows from 5 to 6 bytes, so the listing differs even if the clock has not moved on
    // between the two writes.
    std::ofstream(root + "/b.txt", std::ios::app) << "6";
    ASSERT_EQ(again.Parse(root.c_str(), "*", ZRK_PARSE_DETAILS, 0, 1, &err), 1);
    EXPECT_NE(memcmp(again.GetSignature(), dir.GetSignature(), 32), 0);
}

TEST(Directory, DepthCallbackAndErrors)
{
    std::string root = MakeTree();
    ZRK_Directory dir;
    uint32_t err = 0;
    // A result of 0 drops the file, any other keeps it. The count goes up before the decision, so
    // the refused c.pdf is counted as well. The lambda captures nothing, and the counter reaches
    // it through the user pointer.
    auto skipPdf = [](const char*, const char* name, uint32_t, void* seen) -> int {
        ++*static_cast<int*>(seen);
        return std::string(name).find(".pdf") == std::string::npos;
    };
    int seen = 0;
    dir.SetFileMatchCallback(skipPdf, &seen);
    // Depth 2 is just enough to reach sub and then sub/deeper.
    ASSERT_EQ(dir.Parse(root.c_str(), "*", ZRK_PARSE_DETAILS | ZRK_PARSE_NO_HIDDEN, 2, 0, &err), 1);
    EXPECT_EQ(dir.IsFileExists("c.pdf"), 0);
    tagZRK_DIR_ITEM* sub = nullptr;
    ASSERT_EQ(dir.GetDir("sub", &sub), 1);
    ASSERT_NE(sub->subDir, nullptr);
    EXPECT_EQ(sub->subDir->GetParent(), &dir);
    EXPECT_EQ(sub->subDir->IsFileExists("inner.txt"), 1);
    tagZRK_DIR_ITEM* item = nullptr;
    tagZRK_DIR_ITEM* deeper = nullptr;
    ASSERT_EQ(sub->subDir->GetDir("deeper", &deeper), 1);
    ASSERT_NE(deeper->subDir, nullptr);
    EXPECT_EQ(deeper->subDir->IsFileExists("far.txt"), 1);
    // With .hidden it would be 6: the flag takes hidden files out before the callback is asked,
    // and folders do not reach it.
    EXPECT_EQ(seen, 5); // a.TXT, b.txt, c.pdf, inner.txt, far.txt

    // The listing travels as an object named "Directory", depth included.
    ZRK_ConfigObj obj("Directory");
    ASSERT_EQ(dir.Serialize(&obj), 1);
    ZRK_Directory copy;
    ASSERT_EQ(copy.Deserialize(&obj), 1);
    EXPECT_STREQ(copy.GetFullPath(), root.c_str());
    EXPECT_EQ(Names(copy.GetFileList()), Names(dir.GetFileList()));
    EXPECT_EQ(copy.GetTotalSize(), dir.GetTotalSize());
    EXPECT_EQ(memcmp(copy.GetSignature(), dir.GetSignature(), 32), 0);
    // From here sub points into the copy, no longer into dir.
    ASSERT_EQ(copy.GetDir("sub", &sub), 1);
    ASSERT_NE(sub->subDir, nullptr);
    EXPECT_EQ(sub->subDir->IsFileExists("inner.txt"), 1);
    // Names are bytes: a newline and a byte that is not UTF-8 travel unchanged.
    const std::string hostile = std::string("odd\nname\xff") + ".txt";
    std::ofstream(root + "/" + hostile) << "xy";
    ZRK_Directory odd;
    ASSERT_EQ(odd.Parse(root.c_str(), "*.txt", ZRK_PARSE_DETAILS, 0, 0, &err), 1);
    ASSERT_EQ(odd.IsFileExists(hostile.c_str()), 1);
    ZRK_ConfigObj oddObj("Directory");
    ASSERT_EQ(odd.Serialize(&oddObj), 1);
    ZRK_Directory oddBack;
    ASSERT_EQ(oddBack.Deserialize(&oddObj), 1);
    EXPECT_EQ(oddBack.GetFile(hostile.c_str(), &item), 1);
    EXPECT_EQ(item->size, 2u);

    // An entry name with a '/' would name another file: refused.
    ZRK_ConfigObj* evil = obj.AddConfigObj("File");
    evil->AddField("Name", "../../etc/passwd", 0);
    // The copy still held the full listing of the first Deserialize. A count of zero afterwards
    // shows that a refusal empties the object and leaves neither old nor partial entries.
    EXPECT_EQ(copy.Deserialize(&obj), 0);
    EXPECT_EQ(copy.GetFileList()->count, 0u);

    // The object still holds the listing parsed above, so the zero counts below show that a failed
    // Parse clears it. The overlong path gives the library's own code, not one from errno.
    struct {
        std::string path;
        uint32_t err;
    } bad[] = {
        {root + "/missing", static_cast<uint32_t>(ENOENT)},
        {root + "/b.txt", static_cast<uint32_t>(ENOTDIR)},
        {"/" + std::string(5000, 'x'), ZRK_ERR_PATH_TOO_LONG},
        {"", ZRK_ERR_INVALID_ARG},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(dir.Parse(b.path.c_str(), "*", 0, 0, 0, &err), 0);
        EXPECT_EQ(err, b.err) << b.path.substr(0, 80);
        EXPECT_EQ(dir.GetFileList()->count, 0u);
    }
}

TEST(Directory, UnreadableFolderRefusedForAnOrdinaryAccount)
{
    std::string root = MakeTree();
    // Mode 0700 on sub shuts out everyone but its owner, while the top folder is opened to all, so
    // the child can list the one and not the other.
    std::filesystem::permissions(root + "/sub", std::filesystem::perms::owner_all);
    std::filesystem::permissions(root, std::filesystem::perms::all);
    // The listing runs as nobody in a child process; root reads everything.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // A failed assertion in the child would not reach the parent's test result, so each step has
    // its own exit code, and _exit skips the cleanup inherited from the test program.
    if (pid == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        ZRK_Directory dir;
        uint32_t err = 0;
        if (dir.Parse((root + "/sub").c_str(), "*", 0, 0, 0, &err)) _exit(91);
        if (err != static_cast<uint32_t>(EACCES)) _exit(92);
        // The parent lists, and keeps the unreadable child without contents.
        if (!dir.Parse(root.c_str(), "*", 0, 1, 0, &err)) _exit(93);
        tagZRK_DIR_ITEM* sub = nullptr;
        // An unreadable subfolder does not fail the whole Parse. Its item stays in the list with a
        // null subDir, which callers must test before they follow it.
        if (!dir.GetDir("sub", &sub) || sub->subDir != nullptr) _exit(94);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Directory, LimitsEndAListingWholeNeverCutIt)
{
    std::string root = MakeTree(); // 9 names in all, 5 below the top
    // Six names stand at the top and three below, so a limit of 5 fails even at depth 0, while 9
    // at depth 2 fits exactly and 8 does not. Zero switches a limit off, as the last case shows
    // with both.
    struct Case {
        uint32_t entries;
        uint64_t bytes;
        uint32_t level;
        uint32_t code;
    } cases[] = {
        {9, 0, 2, ZRK_ERR_NONE},   {8, 0, 2, ZRK_ERR_TOO_MANY},    {5, 0, 0, ZRK_ERR_TOO_MANY},
        {0, 650, 2, ZRK_ERR_NONE}, {0, 600, 2, ZRK_ERR_TOO_LARGE}, {0, 0, 2, ZRK_ERR_NONE},
    };
    for (const Case& c : cases) {
        ZRK_Directory dir;
        dir.SetLimits(c.entries, c.bytes);
        uint32_t err = 12345;
        // The same listing twice: each Parse starts with the whole budget.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(dir.Parse(root.c_str(), "*", 0, c.level, 0, &err), c.code == ZRK_ERR_NONE ? 1 : 0)
                << c.entries << " " << c.bytes;
            EXPECT_EQ(err, c.code) << c.entries << " " << c.bytes;
            if (c.code != ZRK_ERR_NONE) {
                // Going over a limit discards the entries already gathered, so a caller cannot
                // take part of a folder for the whole.
                EXPECT_EQ(dir.GetFileList()->count + dir.GetDirList()->count, 0u);
            }
        }
    }
}

TEST(Directory, DateTimeValueTakesPackedTextApart)
{
    // An array, not a pointer to a literal, because each call writes a terminator into the text.
    char date[] = "20190522";
    // Reads "22" from position 6 to the end, then cuts the text there. The next call finds "05" at
    // position 4, so the parts must be taken from right to left.
    EXPECT_EQ(ZRK_Directory::GetDateTimeValue(date, 6), 22);
    EXPECT_STREQ(date, "201905");
    EXPECT_EQ(ZRK_Directory::GetDateTimeValue(date, 4), 5);
    EXPECT_STREQ(date, "2019");
    char signed_[] = "12 -7";
    // The text from position 2 is " -7": the blank is skipped and the sign accepted, and -7
    // becomes 65529 in 16 bits.
    EXPECT_EQ(ZRK_Directory::GetDateTimeValue(signed_, 2), static_cast<uint16_t>(-7));
}
