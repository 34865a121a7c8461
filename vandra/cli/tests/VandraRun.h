#pragma once
// Runs the built vandra program in a child process on scratch trees.
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct VandraResult {
    int code = -1;
    std::string out;
};

inline std::string VandraBinary()
{
    const char* dir = getenv("VANDRA_BINARY_DIR");
    return dir ? std::string(dir) + "/bin/vandra" : std::string(VANDRA_CLI_PROGRAM);
}

inline std::string VandraScratch(const std::string& tag)
{
    std::string templ = "/tmp/vandra-cli-" + tag + ".XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr);
    chmod(made, 0755);
    return made ? made : "";
}

// prefix: words run before the program (e.g. setpriv ...); env: NAME=VALUE;
// started (may be empty) is called with the program's pid while it runs
// (its output is read once it returns, so the program must not fill the pipe);
// output (may be empty) is called with the output so far each time more
// came, while the program runs.
inline VandraResult RunVandra(const std::vector<std::string>& args, const std::string& home,
                              const std::vector<std::string>& env = {}, const std::vector<std::string>& prefix = {},
                              const std::function<void(pid_t)>& started = {},
                              const std::function<void(const std::string&)>& output = {})
{
    int fds[2];
    VandraResult result;
    // Close-on-exec ends: the program gets only the copies the spawn puts
    // on its output and error.
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    std::vector<std::string> words = prefix;
    words.push_back(VandraBinary());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    // The environment is made here: tests run programs from several threads
    // at once, and a forked child that allocated could wait forever for an
    // allocator lock another thread held at the fork. posix_spawn runs
    // nothing of ours in the child.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        vars.emplace_back(*e);
    // As setenv would: a later setting of a name replaces the earlier one.
    auto set = [&vars](const std::string& var) {
        const std::string name = var.substr(0, var.find('=') + 1);
        for (std::string& old : vars)
            if (old.compare(0, name.size(), name) == 0) {
                old = var;
                return;
            }
        vars.push_back(var);
    };
    set("VANDRA_HOME=" + home);
    for (const std::string& e : env)
        set(e);
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(fds[0]);
        close(fds[1]);
        result.code = 127;
        result.out = std::string("cannot run ") + argv[0] + ": " + strerror(spawned) + "\n";
        return result;
    }
    close(fds[1]);
    if (started) started(pid);
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        result.out.append(buf, size_t(n));
        if (output) output(result.out);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Changes the user configuration of a home folder (made when missing).
inline void VandraEditUserConfig(const std::string& home, const std::function<void(ZRK_ClsConfigUser&)>& change)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    ASSERT_TRUE(config.Init("vandrag"));
    ASSERT_TRUE(config.LoadConfig());
    ASSERT_TRUE(user.Init(&config, ""));
    ASSERT_TRUE(user.LoadConfig(&config));
    change(user);
    ASSERT_TRUE(user.SaveConfig());
}

inline void VandraWrite(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string VandraRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string VandraShell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int rc = pclose(pipe);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// A small tree: documents, pictures, sources, an unknown extension and a
// name that XML and CSV must quote. Returns the number of files.
inline int VandraMakeTree(const std::string& root)
{
    const char* names[] = {"docs/report.pdf", "docs/notes.txt",     "docs/deep/plan.txt", "pics/a.jpg",
                           "pics/b.png",      "src/main.c",         "src/util.h",         "odd/thing.zzq",
                           "odd/<&\"x'>.zzq", "odd/comma, name.txt"};
    int i = 0;
    for (const char* name : names)
        VandraWrite(root + "/" + name, std::string(size_t(100 + 37 * i++), 'v'));
    return i;
}

inline int VandraCountFiles(const std::string& root, bool links = false)
{
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
        if (links ? e.is_symlink() : (e.is_regular_file() && !e.is_symlink())) ++n;
    return n;
}
