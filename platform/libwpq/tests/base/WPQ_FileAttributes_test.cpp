// The attribute table: the words of docs/FILE-ATTRIBUTES.md are the
// program's, and the bits of real files (a link, a dot file, a program, a
// set-user-ID program, a sparse file, a file with two names) are those the
// table gives.
#include "ZRK_FileAttributes.h"
#include "base/WPQ_FileAttributes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Every row of the document's first table: its bit, the word shown and
// whether the attribute mode counts it; and every bit of the program is a row.
TEST(FileAttributesDocument, TableIsTheCodes)
{
    std::ifstream doc(std::string(VANDRA_TEST_SOURCE_DIR) + "/docs/FILE-ATTRIBUTES.md");
    ASSERT_TRUE(doc.good());
    const std::regex row(R"(^\| (0x[0-9a-f]+) \| [^|]+ \| ([^|]+) \| [^|]+ \| (yes|no)[^|]*\|$)");
    uint32_t rows = 0, bits = 0;
    std::string line;
    while (std::getline(doc, line)) {
        std::smatch m;
        if (line.rfind("## ", 0) == 0 && rows) break; // the copy flags' table is another one
        if (!std::regex_match(line, m, row)) continue;
        const uint32_t bit = uint32_t(std::stoul(m[1].str(), nullptr, 16));
        std::string shown = m[2].str();
        shown.erase(shown.find_last_not_of(' ') + 1);
        SCOPED_TRACE(line);
        ASSERT_NE(WPQ_GetFileAttributeName(bit), nullptr);
        EXPECT_EQ(shown, WPQ_GetFileAttributeName(bit));
        EXPECT_EQ(m[3].str() == "yes", (WPQ_ATTR_CATEGORIES & bit) != 0);
        bits |= bit;
        ++rows;
    }
    EXPECT_EQ(bits, WPQ_ATTR_KNOWN) << "a row for every bit";
    EXPECT_EQ(rows, 13u);
}

namespace
{

uint32_t AttributesOf(const std::string& path)
{
    struct statx sx;
    EXPECT_EQ(statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx), 0) << path;
    const uint32_t fromStatx = ZRK_GetFileAttributesX(sx, path.c_str());
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_EQ(ZRK_GetFileAttributes(st, path.c_str(), -1) | (fromStatx & ZRK_ATTR_COMPRESSED), fromStatx)
        << "both forms of status give the same bits: " << path;
    return fromStatx;
}

} // namespace

TEST(FileAttributes, RealFilesHaveTheirLinuxAttributes)
{
    const std::string dir =
        std::string(getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "/tmp") + "/attributes-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto make = [&](const char* name, mode_t mode) {
        std::ofstream(dir + "/" + name) << "data";
        EXPECT_EQ(chmod((dir + "/" + name).c_str(), mode), 0);
        return dir + "/" + name;
    };
    const uint32_t regular = ZRK_ATTR_ARCHIVE;
    struct Case {
        std::string path;
        uint32_t bits;
    };
    std::vector<Case> cases = {
        {make("plain", 0644), regular},
        {make(".dot", 0644), regular | ZRK_ATTR_HIDDEN},
        {make("program", 0750), regular | ZRK_ATTR_EXECUTABLE},
        {make("setuid", 04755), regular | ZRK_ATTR_EXECUTABLE | ZRK_ATTR_SETID},
        {make("readonly", 0444), regular | ZRK_ATTR_READONLY},
        {dir, ZRK_ATTR_DIRECTORY},
    };
    ASSERT_EQ(symlink("plain", (dir + "/link").c_str()), 0);
    cases.push_back({dir + "/link", ZRK_ATTR_SYSTEM | ZRK_ATTR_REPARSE});
    const std::string twice = make("twice", 0644);
    ASSERT_EQ(link(twice.c_str(), (dir + "/twice-again").c_str()), 0);
    cases.push_back({twice, regular | ZRK_ATTR_HARDLINKED});
    {
        std::ofstream sparse(dir + "/sparse");
        sparse.seekp(4 << 20);
        sparse << "end";
    }
    cases.push_back({dir + "/sparse", regular | ZRK_ATTR_SPARSE});
    for (const Case& c : cases)
        EXPECT_EQ(AttributesOf(c.path) & ~ZRK_ATTR_COMPRESSED, c.bits) << c.path;
    char text[256];
    ASSERT_TRUE(WPQ_BuildAttributesText(AttributesOf(dir + "/link"), text, sizeof text));
    EXPECT_STREQ(text, "Special File, Symbolic Link");
    std::filesystem::remove_all(dir);
}
