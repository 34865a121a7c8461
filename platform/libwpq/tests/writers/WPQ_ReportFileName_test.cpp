// Where a report file goes: the names a program chooses, and the files a
// command may name when the program writes with rights of its own.
#include "WPQ_ReportTestKit.h"
#include "writers/WPQ_ReportFileName.h"

#include <gtest/gtest.h>

#include <string>

using namespace WPQ_ReportTestKit;

// Every row goes through BuildConfined with the same folder, and its path field picks one of three
// checks: refused, a chosen name, or exactly that path.
TEST(WPQ_ReportFileName, ConfinedFilesLieDirectlyInTheFolder)
{
    std::string folder = ScratchDir("confined");
    std::string outside = ScratchDir("outside");
    struct Case {
        std::string value;
        std::string path; // "" refused; "new" a name the program chose in the folder
    } cases[] = {
        {"", "new"},
        {folder, "new"},
        {folder + "/", "new"},
        {"nightly.html", folder + "/nightly.html"},
        {folder + "/nightly.html", folder + "/nightly.html"},
        {folder + "//./nightly.html", folder + "/nightly.html"},
        {folder + "/../nightly.html", ""},
        {folder + "/sub/nightly.html", ""},
        {"sub/nightly.html", ""},
        {outside + "/nightly.html", ""},
        {"/etc/passwd", ""},
        {".", ""},
        {"..", ""},
        {"a:b.html", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char path[4096] = "x";
        // The buffer starts as "x", so the empty string expected after a refusal shows that the
        // call cleared it.
        int ok = WPQ_ReportFileName::BuildConfined(0, c.value.c_str(), folder.c_str(), path, sizeof path);
        if (c.path.empty()) {
            EXPECT_FALSE(ok) << path;
            EXPECT_STREQ(path, "");
        } else if (c.path == "new") {
            ASSERT_TRUE(ok);
            // rfind from position 0 can match only at the start, which makes this a prefix test;
            // the rest of a chosen name is left open.
            EXPECT_EQ(std::string(path).rfind(folder + "/vandra_report_", 0), 0u) << path;
            EXPECT_EQ(std::string(path).substr(strlen(path) - 5), ".html") << path;
        } else {
            // The path comes back tidied: folder + "//./nightly.html" must give folder +
            // "/nightly.html".
            ASSERT_TRUE(ok);
            EXPECT_EQ(path, c.path);
        }
    }
    // A format without a file has no name.
    char path[4096];
    EXPECT_FALSE(WPQ_ReportFileName::BuildConfined(4, "x", folder.c_str(), path, sizeof path));
}

TEST(WPQ_ReportFileName, ChosenNamesAreNewAndFilesStayAsGiven)
{
    std::string folder = ScratchDir("chosen");
    char first[4096], second[4096];
    int manage = 0;
    ASSERT_TRUE(WPQ_ReportFileName::Build(2, folder.c_str(), nullptr, first, sizeof first, &manage));
    EXPECT_EQ(manage, 1);
    // The name has to exist on disk before the second call, or there would be no name in use to
    // avoid.
    WriteFile(first, "taken");
    ASSERT_TRUE(WPQ_ReportFileName::Build(2, folder.c_str(), nullptr, second, sizeof second, &manage));
    EXPECT_STRNE(first, second) << "a name in use is not given again";
    std::string file = folder + "/given.csv";
    // manage still holds 1 from the calls before, so the 0 expected below must be written by this
    // call.
    ASSERT_TRUE(WPQ_ReportFileName::Build(2, file.c_str(), nullptr, first, sizeof first, &manage));
    EXPECT_EQ(first, file);
    EXPECT_EQ(manage, 0);
    std::string defaults = folder + "/defaults";
    // With no output given, the name goes into the default folder, which the test itself does not
    // create.
    ASSERT_TRUE(WPQ_ReportFileName::Build(2, "", defaults.c_str(), first, sizeof first, &manage));
    EXPECT_EQ(std::string(first).rfind(defaults + "/vandra_report_", 0), 0u) << first;
}
