/*
 * Checks how a command line is turned into a program with its arguments, and how the end of a run
 * is reported. Parse splits the line into words and has to succeed first; Run then adds a path and
 * starts the program, and one parsed runner can serve many paths. To see what a program really
 * receives, a small script appends its arguments to a log, and the log is split again and compared
 * word for word.
 */
#include "WPQ_TestPaths.h"
#include "ZRK_Error.h"
#include "actions/WPQ_CommandRunner.h"

#include <sys/stat.h>
#include <vector>

namespace
{

// A program that writes each of its arguments followed by a NUL byte.
std::string MakeRecorder(const std::string& dir)
{
    std::string path = dir + "/record args";
    // The first argument names the log and is shifted away. printf repeats its format for each
    // remaining argument, and >> appends, so several runs collect in one log. NUL is the separator
    // because it is the one byte an argument cannot contain.
    WPQ_TestWriteFile(path, "#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\0' \"$@\" >> \"$out\"\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> Records(const std::string& path)
{
    std::vector<std::string> out;
    std::string data = WPQ_TestReadFile(path), cur;
    for (char c : data) {
        // A NUL closes the current argument. Text after the last NUL is dropped, and an empty
        // argument is kept as an empty string.
        if (c)
            cur.push_back(c);
        else
            out.push_back(cur), cur.clear();
    }
    return out;
}

} // namespace

TEST(WPQ_CommandRunner, ParsesWordsWithoutAShell)
{
    // Quotes group characters and then vanish, and touching pieces join, so a'b'"c" is the single
    // word abc. Dollar signs, backticks and stars stay plain text.
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"prog 'a b' \"c \\\" d\"", {"prog", "a b", "c \" d"}},
        {"prog $(id) `id` $HOME *", {"prog", "$(id)", "`id`", "$HOME", "*"}},
        {"prog a'b'\"c\"", {"prog", "abc"}},
        {"\t prog\t", {"prog"}},
    };
    for (const Case& c : cases) {
        WPQ_CommandRunner runner;
        uint32_t err = 0;
        ASSERT_EQ(runner.Parse(c.line, &err), 1) << c.line;
        EXPECT_EQ(runner.GetWords(), c.words) << c.line;
    }
    // Each refusal says why: an unclosed quote is not just a bad argument.
    const std::pair<const char*, uint32_t> bad[] = {{"", ZRK_ERR_INVALID_ARG},
                                                    {"   ", ZRK_ERR_INVALID_ARG},
                                                    {"prog 'open", ZRK_ERR_UNCLOSED_QUOTE},
                                                    {"prog \"open", ZRK_ERR_UNCLOSED_QUOTE},
                                                    {"'' a", ZRK_ERR_INVALID_ARG}};
    // The last line does have words, but its first one is empty and names no program.
    for (auto [line, code] : bad) {
        WPQ_CommandRunner runner;
        uint32_t err = 0;
        EXPECT_EQ(runner.Parse(line, &err), 0) << line;
        EXPECT_EQ(err, code) << line;
    }
}

// The recorded arguments are exactly the words and the path, whatever bytes
// the path holds; the path goes where %s stands, else last.
TEST(WPQ_CommandRunner, PassesThePathAsOneArgument)
{
    std::string dir = WPQ_TestScratchDir();
    std::string recorder = MakeRecorder(dir);
    std::string log = dir + "/log";
    const std::string paths[] = {
        dir + "/name with spaces.txt",
        dir + "/\"double\" and 'single' quotes",
        dir + "/$(touch " + dir + "/pwned) `touch " + dir + "/pwned2`;|&>",
        dir + "/new\nline\tand -dash",
    };
    WPQ_CommandRunner last, placed;
    uint32_t err = 0;
    // The script's name contains a space, so it has to be quoted to stay one word. The log comes
    // next because the script takes its first argument as the output file.
    ASSERT_EQ(last.Parse(("'" + recorder + "' '" + log + "' --flag").c_str(), &err), 1);
    ASSERT_EQ(placed.Parse(("'" + recorder + "' '" + log + "' %s --after").c_str(), &err), 1);
    for (const std::string& p : paths) {
        int status = -1;
        ASSERT_EQ(last.Run(p.c_str(), nullptr, &status, &err), 1) << err;
        EXPECT_EQ(status, 0);
        ASSERT_EQ(placed.Run(p.c_str(), nullptr, &status, &err), 1);
    }
    // The log follows the order of the runs: for each path first --flag and the path, then the
    // path and --after.
    std::vector<std::string> expect;
    for (const std::string& p : paths) {
        expect.insert(expect.end(), {"--flag", p});
        expect.insert(expect.end(), {p, "--after"});
    }
    EXPECT_EQ(Records(log), expect);
    struct stat st;
    // These files would exist if a shell had expanded the third path.
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
    EXPECT_NE(stat((dir + "/pwned2").c_str(), &st), 0);
}

TEST(WPQ_CommandRunner, ReportsFailures)
{
    WPQ_CommandRunner missing, failing;
    uint32_t err = 0;
    int status = 0;
    // Parse looks at the text alone, so a program that does not exist is noticed by Run, which
    // passes on the system's error number.
    ASSERT_EQ(missing.Parse("/nonexistent/program", &err), 1);
    EXPECT_EQ(missing.Run("/tmp/x", nullptr, &status, &err), 0);
    EXPECT_EQ(err, uint32_t(ENOENT));
    // With sh -c the word after the script becomes $0, so the path added at the end is $1 and does
    // not disturb the exit code. A nonzero exit makes Run return 0 and still fills in the status.
    ASSERT_EQ(failing.Parse("sh -c 'exit 3' sh", &err), 1);
    EXPECT_EQ(failing.Run("/tmp/x", nullptr, &status, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_CHILD_FAILED));
    EXPECT_EQ(status, 3);
    // A long program is ended when the stop flag is set.
    WPQ_CommandRunner sleeper;
    // The path 5 replaces %s, giving sleep 30 5. The flag is already set when Run starts, so the
    // test does not wait for the sleep to finish.
    ASSERT_EQ(sleeper.Parse("sleep 30 %s", &err), 1);
    std::atomic<int> stop{1};
    EXPECT_EQ(sleeper.Run("5", &stop, &status, &err), 0);
    // 15 is SIGTERM. A program ended by a signal is reported the way shells do it, as 128 plus the
    // signal number, here 143.
    EXPECT_EQ(status, 128 + 15);
}
