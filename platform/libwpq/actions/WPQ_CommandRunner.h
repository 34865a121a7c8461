#pragma once
// The custom command of a file action: one program run per file with an
// argument vector, never through a shell.
//
// The command line is split into words at blanks and tabs; '...' keeps its
// text as it stands, "..." too except that \" and \\ stand for " and \.
// Nothing else is special: no variables, globbing, pipes or redirections.
// The first word names the program (searched in PATH when it has no '/').
// Each word that is exactly %s becomes the file's path; without such a word
// the path is appended as the last argument. Either way the path is one whole
// argument, whatever bytes it holds.
//
// Threads: Parse once, then Run from one thread at a time per runner.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class WPQ_CommandRunner
{
  public:
    // 0 with ZRK_ERR_INVALID_ARG for an empty line, ZRK_ERR_UNCLOSED_QUOTE for
    // a quote that is not closed.
    int Parse(const char* commandLine, uint32_t* err);
    // Runs the program for path and waits for it. 1 when it exited with
    // status 0; else 0 with the spawn error (ENOENT for a missing program) or
    // ZRK_ERR_CHILD_FAILED, the exit status (or 128 + signal) in *status.
    // A stop flag that becomes non-zero sends the program SIGTERM. The
    // program inherits no capability of the calling thread
    // (ZRK_ClearInheritedCapabilities).
    int Run(const char* path, const std::atomic<int>* stop, int* status, uint32_t* err) const;

    const std::vector<std::string>& GetWords() const { return m_words; }

  private:
    std::vector<std::string> m_words;
};
