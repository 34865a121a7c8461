// main() of every test program: gives each test the scratch home folder
// test-home/<program> of the build tree and the source and build folders,
// unless the environment already names them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    std::string home = std::string(VANDRA_TEST_BINARY_DIR) + "/test-home/" +
                       std::filesystem::path(argc > 0 ? argv[0] : "tests").filename().string();
    setenv("VANDRA_HOME", home.c_str(), 0);
    setenv("VANDRA_SOURCE_DIR", VANDRA_TEST_SOURCE_DIR, 0);
    setenv("VANDRA_BINARY_DIR", VANDRA_TEST_BINARY_DIR, 0);
    std::error_code ignored;
    std::filesystem::create_directories(getenv("VANDRA_HOME"), ignored);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
