/*
 * Splits a command line into words and runs it as a child process for a given file. Parse fills
 * m_words and must succeed before Run, which takes its own copy of them, puts in the path, spawns
 * the program and polls or blocks until it ends. Failures of the spawn and of the program both
 * come back through err.
 */
#include "actions/WPQ_CommandRunner.h"

#include "ZRK_Capabilities.h"
#include "ZRK_Error.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

int WPQ_CommandRunner::Parse(const char* commandLine, uint32_t* err)
{
    m_words.clear();
    if (!commandLine) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    const char* p = commandLine;
    for (;;) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p) break;
        std::string word;
        // Quoted and plain pieces join until a blank: a'b c'd gives the single word ab cd, and ''
        // gives an empty word.
        while (*p && *p != ' ' && *p != '\t') {
            if (*p == '\'') {
                const char* end = p + 1;
                while (*end && *end != '\'')
                    ++end;
                if (!*end) return ZRK_Fail(err, ZRK_ERR_UNCLOSED_QUOTE);
                word.append(p + 1, end);
                p = end + 1;
            } else if (*p == '"') {
                ++p;
                while (*p && *p != '"') {
                    if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
                    word.push_back(*p++);
                }
                if (!*p) return ZRK_Fail(err, ZRK_ERR_UNCLOSED_QUOTE);
                ++p;
            } else {
                word.push_back(*p++);
            }
        }
        m_words.push_back(word);
    }
    if (m_words.empty() || m_words[0].empty()) {
        m_words.clear();
        return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    }
    return 1;
}

int WPQ_CommandRunner::Run(const char* path, const std::atomic<int>* stop, int* status, uint32_t* err) const
{
    if (m_words.empty() || !path) return ZRK_Fail(err, ZRK_ERR_INVALID_ARG);
    std::vector<std::string> args = m_words;
    bool placed = false;
    // Starts at 1, so the program name is never replaced. Parse has removed the quotes, so a
    // quoted %s counts too.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "%s") {
            args[i] = path;
            placed = true;
        }
    }
    if (!placed) args.emplace_back(path);
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program is the user's, not the caller's: none of the capabilities
    // this thread may hold go with it.
    if (!ZRK_ClearInheritedCapabilities(err)) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not read here.
    if (rc != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno(rc));

    int raw = 0;
    bool signalled = false;
    int pauseUs = 100; // short programs are collected at once, long ones polled less often
    for (;;) {
        // Without a stop flag waitpid blocks and does not return 0, so the null stop is not read
        // below.
        pid_t done = waitpid(pid, &raw, stop ? WNOHANG : 0);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return ZRK_Fail(err, ZRK_ErrorFromErrno());
        if (done == 0) {
            if (stop->load() && !signalled) {
                kill(pid, SIGTERM);
                signalled = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
            // Doubles from 100 up to 25600, as 12800 is still below the limit.
            if (pauseUs < 20000) pauseUs *= 2;
        }
    }
    // A program ended by SIGTERM (15) gives 143.
    int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    if (status) *status = code;
    return code == 0 ? 1 : ZRK_Fail(err, ZRK_ERR_CHILD_FAILED);
}
