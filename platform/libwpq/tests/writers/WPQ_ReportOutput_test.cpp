// The output file of the report writers: bytes given in pieces of any size,
// by copy or by handing a buffer over, reach the file in their order whether
// they go out on the writing thread or (a small file) at the commit; a write
// that fails (the file size limit, in a child process) fails the commit with
// its error and leaves no file; an unfinished file leaves nothing behind.
#include "WPQ_ReportTestKit.h"
#include "ZRK_Error.h"
#include "writers/WPQ_ReportOutput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using WPQ_ReportTestKit::ScratchDir;

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Text of n bytes that differs at every place, so a piece out of order or
// lost shows.
std::string Piece(size_t n, uint32_t seed)
{
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        text[i] = char(seed >> 24);
    }
    return text;
}

// Writes total bytes in the ways a writer does: small writes, full buffers
// handed over, a small buffer handed over, one large write.
std::string WriteMixed(WPQ_ReportOutput& out, size_t total)
{
    std::string expected;
    uint32_t seed = 1;
    for (size_t i = 0; expected.size() < total; ++i) {
        const size_t left = total - expected.size();
        std::string piece =
            Piece(std::min(left, i % 4 == 3 ? WPQ_ReportOutput::kChunkBytes * 3 : (i * 7919) % 300000 + 1), ++seed);
        expected += piece;
        if (i % 3 == 0) {
            out.Take(piece);
            EXPECT_TRUE(piece.empty());
        } else {
            out.Write(piece);
        }
    }
    return expected;
}

std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}
} // namespace

TEST(WPQ_ReportOutput, PiecesReachTheFileInTheirOrder)
{
    const std::string dir = ScratchDir("report-output");
    // Smaller than a piece (written at the commit), a few pieces, many.
    for (size_t total : {size_t(1000), size_t(5) << 20, size_t(23) << 20}) {
        const std::string target = dir + "/out-" + std::to_string(total);
        WPQ_ReportOutput out;
        uint32_t err = 0;
        ASSERT_TRUE(out.Open(target.c_str(), &err));
        const std::string expected = WriteMixed(out, total);
        EXPECT_EQ(out.GetSize(), expected.size());
        ASSERT_TRUE(out.Commit(&err)) << ZRK_GetErrorDescr(err);
        EXPECT_TRUE(FileBytes(target) == expected) << total << " bytes";
    }
    EXPECT_EQ(NamesIn(dir).size(), 3u) << "no temporary file is left";
}

TEST(WPQ_ReportOutput, AnUnfinishedFileLeavesNothing)
{
    const std::string dir = ScratchDir("report-output-unfinished");
    {
        WPQ_ReportOutput out;
        uint32_t err = 0;
        ASSERT_TRUE(out.Open((dir + "/out").c_str(), &err));
        WriteMixed(out, size_t(9) << 20);
    }
    EXPECT_TRUE(NamesIn(dir).empty());
}

// In a child limited to limit bytes a file (writes past it fail with EFBIG):
// the commit must fail with that error, and neither the target nor a
// temporary file may stay.
TEST(WPQ_ReportOutput, AFailedWriteFailsTheCommit)
{
    struct Case {
        size_t total, limit;
    } cases[] = {
        {5000, 1000},                             // written at the commit
        {size_t(12) << 20, size_t(3) << 20},      // on the writing thread, pieces after the failed one
        {size_t(3) << 20, (size_t(3) << 20) - 1}, // only the last byte fails
    };
    for (const Case& c : cases) {
        const std::string dir = ScratchDir("report-output-error");
        const std::string target = dir + "/out";
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{c.limit, c.limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
            WPQ_ReportOutput out;
            uint32_t err = 0;
            if (!out.Open(target.c_str(), &err)) _exit(11);
            WriteMixed(out, c.total);
            if (out.Commit(&err)) _exit(12);
            _exit(err == ZRK_ErrorFromErrno(EFBIG) ? 0 : 13);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.total << " bytes, limit " << c.limit << " (12: committed, 13: another error)";
        EXPECT_TRUE(NamesIn(dir).empty()) << c.total << " bytes";
    }
}
