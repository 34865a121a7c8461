// Section container of the native report file: round trip of sections in both
// forms (file and memory) and the atomic replacement of the target.
#include "report/WPQ_ReportFileReader.h"
#include "report/WPQ_ReportFileWriter.h"
#include "ZRK_Error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace WPQ_ReportFormat;

namespace
{

std::string ScratchDir(const char* name)
{
    // CTest runs the tests of one program in parallel processes: one folder each.
    std::string dir = std::string(getenv("VANDRA_HOME") ? getenv("VANDRA_HOME") : "/tmp") + "/" + name + "-" +
                      std::to_string(getpid());
    std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    return dir;
}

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

std::vector<uint8_t> Pattern(size_t n, bool compressible)
{
    std::vector<uint8_t> data(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        data[i] = compressible ? uint8_t(i % 17) : uint8_t(x >> 16);
    }
    return data;
}

} // namespace

TEST(ReportFileContainer, SectionsRoundTripOnCompressionThreads)
{
    std::vector<std::vector<uint8_t>> payloads = {{}, Pattern(10, true), Pattern(300000, true), Pattern(70000, false)};
    // Enough sections to keep every compression thread busy; order must hold.
    for (int i = 0; i < 12; ++i)
        payloads.push_back(Pattern(size_t(20000 + i * 977), i % 2 == 0));
    std::string dir = ScratchDir("container");
    std::string path = dir + "/a.qzr";
    std::vector<uint8_t> image;
    for (int form = 0; form < 2; ++form) {
        WPQ_ReportFileWriter writer;
        writer.SetThreads(form == 0 ? 4 : 1);
        uint32_t err = 0;
        ASSERT_TRUE(form == 0 ? writer.OpenFile(path.c_str(), &err) : writer.OpenMemory(&image, &err));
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
            EXPECT_TRUE(length == 0 || memcmp(data, payloads[i].data(), length) == 0);
        }
        uint32_t type;
        const uint8_t* data;
        uint32_t length;
        ASSERT_TRUE(reader.ReadSection(&type, &data, &length, &err)) << reader.GetErrorText();
        EXPECT_EQ(type, kEnd);
        EXPECT_FALSE(reader.ReadSection(&type, &data, &length, &err));
    }
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"a.qzr"}) << "no temporary file may stay behind";
}

TEST(ReportFileContainer, UncommittedWriteLeavesTargetUntouched)
{
    std::string dir = ScratchDir("uncommitted");
    std::string path = dir + "/keep.qzr";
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
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{"keep.qzr"});

    WPQ_ReportFileWriter writer;
    uint32_t err = 0;
    EXPECT_FALSE(writer.OpenFile((dir + "/missing/x.qzr").c_str(), &err));
    EXPECT_EQ(err, uint32_t(ENOENT));
}
