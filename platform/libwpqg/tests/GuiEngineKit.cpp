/*
 * Gives the tests real files and finished engine runs. MakeFiles builds a tree under VANDRA_HOME
 * and returns its root, which Classify or Analyse can take as folder. Both block until the
 * caller's manager stops running and then return its status.
 */
#include "GuiEngineKit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace guitest
{

std::string MakeFiles(const std::string& name, const std::vector<std::pair<std::string, size_t>>& files)
{
    const std::string root = std::string(getenv("VANDRA_HOME")) + "/" + name;
    // Removes what an earlier call with the same name left, so the tree holds only the given
    // files.
    std::filesystem::remove_all(root);
    for (const auto& [path, size] : files) {
        const std::string full = root + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << full;
        if (fd < 0) continue;
        // Sets the length without writing data; the file reads as zeros, and large sizes stay
        // quick to make.
        EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
        close(fd);
    }
    return root;
}

uint32_t Classify(ZRK_ClsManager& manager, const std::string& folder)
{
    ZRK_ClsCommand command;
    command.SetName("GUI Test");
    command.AddInput(0, folder.c_str());
    command.SetShowUsers(1);
    // 0xFFFFFFFF tells the test that the run did not start.
    if (!manager.Init(&command) || !manager.StartProcess()) return 0xFFFFFFFF;
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    manager.StopProcess(0);
    return manager.GetProcessStatus();
}

uint32_t Analyse(ZRK_SizeManager& manager, const std::string& folder)
{
    ZRK_SizeCommand command;
    command.AddInputDir(folder.c_str());
    if (!manager.Init(&command) || !manager.StartProcess()) return 0xFFFFFFFF;
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(2000);
    manager.StopProcess(0);
    return manager.GetProcessStatus();
}

} // namespace guitest
