#pragma once
// Base of the console programs: the tool name, the option object the command
// line is parsed into, and the console side of a long operation (progress
// while it runs, its results object and its process errors after it).
//
// Command line: a word "-name" starts an option field "name" (the dash
// removed); the words after it up to the next word that starts with a dash
// are its value, joined by single blanks ("-title My Report" gives "My
// Report"); none gives an empty value. Every word after "-dir" up to the next
// option is one input directory. The first option of a name wins; later
// repeats keep the first value.
//
// Threads: one thread; DoProcess reads the manager's status every few ms (so
// that the end of a run is seen at once), and every 200 ms lets Esc on a
// terminal cancel the run and refreshes the status line.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <string>

class WPQ_ProcManager;
class ZRK_ProcessLog;

class ZRK_CmdTool : public ZRK_Object
{
  public:
    explicit ZRK_CmdTool(const char* name);
    ZRK_CmdTool(const ZRK_CmdTool& other);
    ZRK_CmdTool& operator=(const ZRK_CmdTool& other);
    ~ZRK_CmdTool() override = default;

    // Fills the option object and, when inputs is given, the words after
    // "-dir" (value 0 each). 0 for a word outside any option, an empty option
    // name or a name or value that does not fit.
    int ParseCommandLine(int argc, char** argv, ZRK_List<uint32_t>* inputs);
    int ParseCommandLine(int argc, char** argv) { return ParseCommandLine(argc, argv, nullptr); }
    virtual int Run(int argc, char** argv) = 0;

    // Waits until the manager's run left status 11, printing its status line.
    // 1 when the run ended completed (1, 22 or 23), 0 otherwise (its status
    // text is printed).
    int DoProcess(WPQ_ProcManager* manager);
    // One step of a wait for a worker's status to change: short, so that
    // the end of a run is noticed within a few ms, and a real sleep.
    static void PollPause();
    // The console word of a command status: 0 and 24 "Error"; 1, 22 and 23
    // "Ready"; 10 "Idle"; 11 "Active"; 12 "Paused"; 17 "Canceled"; any other
    // "INV". The one place the server commands take these words from.
    static const char* GetStatusDescription(uint32_t status);
    // Prints the fields of a results object as "name: value" lines.
    int ShowResults(ZRK_ConfigObj* results);
    // Prints the failed operations of a process log on standard error: the
    // count (kept and dropped), the first kShownErrors with their reasons,
    // then how many more.
    int ShowProcessErrors(ZRK_ProcessLog* log);
    static constexpr uint32_t kShownErrors = 20;

    // A text from outside (a file name, an option value, a report field) as
    // the console may show it: control bytes, bytes that are not UTF-8 and
    // the backslash itself as "\xHH", so that a name can neither drive the
    // terminal nor pass for another line.
    static std::string Shown(const char* text);

    // A failure or warning (printf format) on standard error, after what
    // standard output holds so far, so that the two keep their order on a
    // terminal and in a log that takes both. What a command prints as its
    // result (and the help) stays on standard output.
    static void Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

    const char* GetToolName() const { return m_toolName; }
    ZRK_ConfigObj* GetOptions() { return &m_options; }
    // 1 when the option is on the command line, whatever its value.
    int IsOption(const char* name) const;
    // The option's value into buffer; empty when absent. 0 when absent or the
    // value does not fit.
    int GetOption(const char* name, char* buffer, uint32_t size) const;

    static constexpr uint32_t kPollStepMs = 5;
    static constexpr uint32_t kTickMs = 200;

  private:
    char m_toolName[260] = "";
    ZRK_ConfigObj m_options{"Options"};
};
