#pragma once
// Folders the tests work in: the build tree's installed-like modules folder
// and a fresh scratch folder per test under VANDRA_HOME.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/WPQ_Paths.h"

// The modules folder the library finds beside itself (the build tree's).
inline std::string WPQ_TestBuildModulesDir()
{
    char dir[4096];
    EXPECT_EQ(WPQ_Paths::GetModulesDir(dir, sizeof(dir)), 1);
    return dir;
}

// A new empty folder named after the running test.
inline std::string WPQ_TestScratchDir()
{
    const char* home = getenv("VANDRA_HOME");
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string dir =
        std::string(home ? home : "/tmp/vandra-test-home") + "/scratch/" + info->test_suite_name() + "." + info->name();
    for (char& c : dir)
        if (c == '*') c = '_';
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WPQ_TestWriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string WPQ_TestReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
