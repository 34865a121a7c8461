// main() of every test program: gives each test the scratch home folder and
// the source and build folders unless the environment already names them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    setenv("VANDRA_HOME", VANDRA_TEST_HOME, 0);
    setenv("VANDRA_SOURCE_DIR", VANDRA_TEST_SOURCE_DIR, 0);
    setenv("VANDRA_BINARY_DIR", VANDRA_TEST_BINARY_DIR, 0);
    std::error_code ignored;
    std::filesystem::create_directories(getenv("VANDRA_HOME"), ignored);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
