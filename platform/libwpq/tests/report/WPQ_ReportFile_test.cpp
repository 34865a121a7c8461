// Section container of the native report file: round trip of sections in both
// forms (file and memory), the read-ahead of large files and the atomic
// replacement of the target.
#include "ZRK_Error.h"
#include "report/WPQ_ReportFileReader.h"
#include "report/WPQ_ReportFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace WPQ_ReportFormat;

namespace
{

// Returns an empty folder whose name ends in the process id, placed under VANDRA_HOME if that is
// set and under /tmp otherwise. The folder is emptied first because process ids get reused and a
// listing must not show files of an earlier run.
std::string ScratchDir(const char* name)
{
    // CTest runs the tests of one program in parallel processes: one folder each.
    std::string dir = std::string(getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "/tmp") + "/" + name + "-" +
                      std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    return dir;
}

// Leaves out "." and ".." but keeps names with a single leading dot, so a hidden temporary file
// would show up in the comparisons. The order is that of readdir, which is unspecified; the
// callers expect a single name.
std::vector<std::string> ListDir(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.' && e->d_name[1] != 0))
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

// The same arguments give the same bytes on every run. The compressible form repeats 0 to 16; the
// other is generator noise that compression can hardly shrink, so both kinds of stored section
// occur.
std::vector<uint8_t> Pattern(size_t n, bool compressible)
{
    std::vector<uint8_t> data(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        // The noise comes from bits 16 to 23, because the low bits of such a generator repeat
        // after very short periods. The multiplication wraps at 32 bits, which is well defined for
        // unsigned values.
        data[i] = compressible ? uint8_t(i % 17) : uint8_t(x >> 16);
    }
    return data;
}

} // namespace

TEST(ReportFileContainer, SectionsRoundTripOnCompressionThreads)
{
    // Covers an empty section, a tiny one, a large one that compresses and one that does not. The
    // loop adds twelve more of 20000 to 30747 bytes, which makes sixteen.
    std::vector<std::vector<uint8_t>> payloads = {{}, Pattern(10, true), Pattern(300000, true), Pattern(70000, false)};
    // Enough sections to keep every compression thread busy; order must hold.
    for (int i = 0; i < 12; ++i)
        payloads.push_back(Pattern(size_t(20000 + i * 977), i % 2 == 0));
    std::string dir = ScratchDir("container");
    std::string path = dir + "/a.qzr";
    std::vector<uint8_t> image;
    // Form 0 writes a file with four threads, form 1 a memory image with one. The reader must
    // return the same sections for both.
    for (int form = 0; form < 2; ++form) {
        WPQ_ReportFileWriter writer;
        writer.SetThreads(form == 0 ? 4 : 1);
        uint32_t err = 0;
        ASSERT_TRUE(form == 0 ? writer.OpenFile(path.c_str(), &err) : writer.OpenMemory(&image, &err));
        // Each section gets its own type, so sections finished out of order are caught by the type
        // check as well as by their bytes.
        for (size_t i = 0; i < payloads.size(); ++i)
            ASSERT_TRUE(writer.WriteSection(kFiles + uint32_t(i), payloads[i].data(), payloads[i].size(), &err));
        ASSERT_TRUE(writer.Commit(&err)) << ZRK_GetErrorDescr(err);

        WPQ_ReportFileReader reader;
        ASSERT_TRUE(form == 0 ? reader.OpenFile(path.c_str(), &err)
                              : reader.OpenMemory(image.data(), image.size(), &err));
        for (size_t i = 0; i < payloads.size(); ++i) {
            uint32_t type;
            const uint8_t* data;
            uint32_t length;
            ASSERT_TRUE(reader.ReadSection(&type, &data, &length, &err)) << reader.GetErrorText();
            EXPECT_EQ(type, kFiles + uint32_t(i));
            ASSERT_EQ(length, payloads[i].size());
            // The empty section is accepted on its length alone, since memcmp must not be given a
            // null pointer even for zero bytes.
            EXPECT_TRUE(length == 0 || memcmp(data, payloads[i].data(), length) == 0);
        }
        uint32_t type;
        const uint8_t* data;
        uint32_t length;
        ASSERT_TRUE(reader.ReadSection(&type, &data, &length, &err)) << reader.GetErrorText();
        // The test never wrote this section; it comes from the writer and closes the container.
        // Reading beyond it has to fail.
        EXPECT_EQ(type, kEnd);
        EXPECT_FALSE(reader.ReadSection(&type, &data, &length, &err));
    }
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"a.qzr"}) << "no temporary file may stay behind";
}

TEST(ReportFileContainer, UncommittedWriteLeavesTargetUntouched)
{
    std::string dir = ScratchDir("uncommitted");
    std::string path = dir + "/keep.qzr";
    // The temporary stream is closed at the end of the statement, so the old content is on disk
    // before the writer opens the same path.
    std::ofstream(path) << "old content";
    {
        WPQ_ReportFileWriter writer;
        uint32_t err = 0;
        ASSERT_TRUE(writer.OpenFile(path.c_str(), &err));
        std::vector<uint8_t> data = Pattern(1000, true);
        ASSERT_TRUE(writer.WriteSection(kFiles, data.data(), data.size(), &err));
        // Destroyed without Commit, as after a failed save.
    }
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old content");
    // Besides keeping the old content, the destructor of the uncommitted writer must remove
    // whatever it had created in the folder.
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"keep.qzr"});

    WPQ_ReportFileWriter writer;
    uint32_t err = 0;
    // A parent folder that does not exist already fails the open, and the plain errno value is
    // passed on as the error code.
    EXPECT_FALSE(writer.OpenFile((dir + "/missing/x.qzr").c_str(), &err));
    EXPECT_EQ(err, uint32_t(ENOENT));
}

// A large file is read ahead on a thread: every section comes back in order,
// and a fault is handed out at the section that holds it, with the same text
// and code, however far ahead the thread has read; a reader dropped half way
// leaves no thread behind.
TEST(ReportFileContainer, LargeFilesAreReadAheadWithTheSameChecks)
{
    std::vector<std::vector<uint8_t>> payloads;
    // Sections 0, 3 and 6 compress well; the other five are noise of at least 600000 bytes each
    // and keep the image large.
    for (int i = 0; i < 8; ++i)
        payloads.push_back(Pattern(600000 + size_t(i) * 1001, i % 3 == 0));
    std::vector<uint8_t> image;
    WPQ_ReportFileWriter writer;
    uint32_t err = 0;
    ASSERT_TRUE(writer.OpenMemory(&image, &err));
    for (size_t i = 0; i < payloads.size(); ++i)
        ASSERT_TRUE(writer.WriteSection(kFiles, payloads[i].data(), payloads[i].size(), &err));
    ASSERT_TRUE(writer.Commit(&err));
    // Below this size the cases would pass without exercising the read-ahead at all.
    ASSERT_GE(image.size(), WPQ_ReportFileReader::kReadAheadMin);
    // Where each section's frame starts.
    std::vector<size_t> frames;
    // Walks the image from frame to frame: the 64-bit stored length at byte 8 of each frame, plus
    // the frame size, leads to the next one. The eight sections and the end section give nine
    // positions, frames[8] being the end frame.
    for (size_t at = kHeaderSize; at < image.size();) {
        frames.push_back(at);
        uint64_t stored = 0;
        memcpy(&stored, &image[at + 8], sizeof stored);
        at += kFrameSize + size_t(stored);
    }
    ASSERT_EQ(frames.size(), payloads.size() + 1);

    struct Case {
        const char* name;
        size_t cutAt;   // image length (0: whole)
        size_t flipAt;  // byte to change (0: none)
        size_t failing; // section that fails (payloads.size() + 1: none)
        uint32_t code;
    };
    // One more than the last index read, 8, so for the undamaged image the comparison with the
    // failing section never holds.
    const size_t none = payloads.size() + 1;
    const Case cases[] = {
        {"whole", 0, 0, none, 0},
        {"changed payload byte", 0, frames[5] + kFrameSize + 1000, 5, ZRK_ERR_CHECKSUM},
        {"changed frame byte", 0, frames[6] + 4, 6, ZRK_ERR_CHECKSUM},
        {"cut inside a section", frames[7] + 5000, 0, 7, ZRK_ERR_TRUNCATED},
        {"cut before the end section", frames[8], 0, 8, ZRK_ERR_TRUNCATED},
    };
    std::string path = ScratchDir("readahead") + "/large.qzr";
    for (const Case& c : cases)
        for (int form = 0; form < 2; ++form) {
            SCOPED_TRACE(std::string(c.name) + (form ? " (memory)" : " (file)"));
            std::vector<uint8_t> damaged(image.begin(), c.cutAt ? image.begin() + long(c.cutAt) : image.end());
            // Flips a single bit, the smallest damage a checksum has to notice.
            if (c.flipAt) damaged[c.flipAt] ^= 0x20;
            WPQ_ReportFileReader reader;
            if (form == 0) {
                std::ofstream(path, std::ios::binary)
                    .write(reinterpret_cast<const char*>(damaged.data()), std::streamsize(damaged.size()));
                ASSERT_TRUE(reader.OpenFile(path.c_str(), &err));
            } else {
                ASSERT_TRUE(reader.OpenMemory(damaged.data(), damaged.size(), &err));
            }
            // Runs through payloads.size() inclusive, because the end section is read too.
            // Sections before the failing one must still arrive intact, even if the thread has
            // already met the fault.
            for (size_t i = 0; i <= payloads.size(); ++i) {
                uint32_t type = 0, length = 0;
                const uint8_t* data = nullptr;
                int ok = reader.ReadSection(&type, &data, &length, &err);
                if (i == c.failing) {
                    EXPECT_EQ(ok, 0);
                    EXPECT_EQ(err, c.code);
                    // rfind with position 0 tests for a prefix. The blank after the number keeps
                    // "section 5 " from matching a longer number that begins with 5.
                    EXPECT_EQ(std::string(reader.GetErrorText()).rfind("section " + std::to_string(i) + " ", 0), 0u)
                        << reader.GetErrorText();
                    break;
                }
                ASSERT_EQ(ok, 1) << i << ": " << reader.GetErrorText();
                if (i == payloads.size()) {
                    EXPECT_EQ(type, kEnd);
                } else {
                    ASSERT_EQ(length, payloads[i].size());
                    EXPECT_EQ(memcmp(data, payloads[i].data(), length), 0);
                }
            }
        }
    // Dropped after one section, while the thread waits with sections read ahead.
    for (int round = 0; round < 20; ++round) {
        WPQ_ReportFileReader reader;
        ASSERT_TRUE(reader.OpenMemory(image.data(), image.size(), &err));
        uint32_t type = 0, length = 0;
        const uint8_t* data = nullptr;
        ASSERT_TRUE(reader.ReadSection(&type, &data, &length, &err));
        if (round % 2) {
            // The path still holds the file of the last case, cut before its end section. Opening
            // it succeeds all the same, as that fault only shows when the end is read.
            ASSERT_TRUE(reader.OpenFile(path.c_str(), &err)) << "reopened while reading ahead";
        }
    }
}
