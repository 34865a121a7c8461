#include "ZRK_CmdTool.h"
#include "ZRK_ProcessStatus.h"

#include "ZRK_StopSignals.h"
#include "ZRK_String.h"
#include "base/WPQ_Escape.h"
#include "run/WPQ_ProcManager.h"
#include "run/WPQ_StatusTable.h"
#include "run/ZRK_ProcessLog.h"
#include "run/ZRK_ProcessOp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace
{

// Esc typed on the controlling terminal; never blocks and never consumes
// input when standard input is not a terminal (scripts, pipes).
bool EscPressed()
{
    if (!isatty(STDIN_FILENO)) return false;
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    bool esc = false;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    while (poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN)) {
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) break;
        if (c == 27) esc = true;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return esc;
}

bool IsCompleted(uint32_t status)
{
    return status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS ||
           status == ZRK_STATUS_COMPLETED_TASK;
}

} // namespace

ZRK_CmdTool::ZRK_CmdTool(const char* name)
{
    ZRK_SetText(m_toolName, name ? name : "");
}

ZRK_CmdTool::ZRK_CmdTool(const ZRK_CmdTool& other) : ZRK_Object(other), m_options(other.m_options)
{
    ZRK_SetText(m_toolName, other.m_toolName);
}

ZRK_CmdTool& ZRK_CmdTool::operator=(const ZRK_CmdTool& other)
{
    if (this == &other) return *this;
    ZRK_Object::operator=(other);
    ZRK_SetText(m_toolName, other.m_toolName);
    m_options = other.m_options;
    return *this;
}

int ZRK_CmdTool::ParseCommandLine(int argc, char** argv, ZRK_List<uint32_t>* inputs)
{
    bool inDirs = false;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (word[0] != '-') {
            if (!inDirs || !inputs) {
                Error("Unexpected command line argument - %s\n", Shown(word).c_str());
                return 0;
            }
            char path[4096];
            if (!ZRK_StrCpyWhole(path, word, sizeof path) || !inputs->AddItemToTail(0u, path)) {
                Error("Input directory name is too long - %s\n", Shown(word).c_str());
                return 0;
            }
            continue;
        }
        const char* name = word + 1;
        if (!*name || strlen(name) >= 260) {
            Error("Invalid option - %s\n", Shown(word).c_str());
            return 0;
        }
        inDirs = strcmp(name, "dir") == 0;
        // The words up to the next option are the value, joined by blanks:
        // "-execute Default Profile" names the command "Default Profile".
        std::string value;
        for (int words = 0; !inDirs && i + 1 < argc && argv[i + 1][0] != '-'; ++i, ++words) {
            if (words) value += ' ';
            value += argv[i + 1];
        }
        if (value.size() >= 4096) {
            Error("Option value is too long - %s\n", Shown(word).c_str());
            return 0;
        }
        // The first occurrence of an option wins; a repeat is ignored.
        if (!m_options.IsFieldExists(name) && !m_options.AddField(name, value.c_str(), 0)) return 0;
    }
    return 1;
}

void ZRK_CmdTool::Error(const char* format, ...)
{
    fflush(stdout);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
}

int ZRK_CmdTool::IsOption(const char* name) const
{
    ZRK_Field* field = nullptr;
    return m_options.GetFieldByName(name, &field) && field ? 1 : 0;
}

int ZRK_CmdTool::GetOption(const char* name, char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    ZRK_Field* field = nullptr;
    if (!m_options.GetFieldByName(name, &field) || !field) return 0;
    const char* value = field->GetValue() ? field->GetValue() : "";
    // Values name files and commands: a value that does not fit is refused, never cut.
    return ZRK_StrCpyWhole(buffer, value, size);
}

std::string ZRK_CmdTool::Shown(const char* text)
{
    return WPQ_Escape::Printable(text);
}

void ZRK_CmdTool::PollPause()
{
    usleep(kPollStepMs * 1000);
}

int ZRK_CmdTool::DoProcess(WPQ_ProcManager* manager)
{
    if (!manager) return 0;
    bool interactive = isatty(STDOUT_FILENO);
    // Ctrl-C and SIGTERM stop the run the way Esc does, so that what it was
    // writing is cleaned up, instead of ending the program in the middle.
    ZRK_StopSignals signals;
    bool stopping = false;
    // The status is read every step, so that the program ends within a few ms
    // of the run; the keyboard and the status line keep their own pace.
    const uint32_t stepsPerTick = kTickMs / kPollStepMs;
    uint32_t steps = 0, ticks = 0;
    while (manager->GetProcessStatus() == ZRK_STATUS_RUNNING) {
        manager->WaitProcess(kPollStepMs);
        if (ZRK_StopSignals::Received() && !stopping) {
            stopping = true;
            printf("\nStopping (%s) ...\n", ZRK_StopSignals::Name(ZRK_StopSignals::Received()));
            fflush(stdout);
            manager->StopProcess(1);
            continue;
        }
        if (++steps % stepsPerTick != 0) continue;
        if (EscPressed()) {
            printf("\nCanceling ...\n");
            manager->StopProcess(1);
        }
        // A terminal gets a live status line; a log gets one line every 10 s.
        if (interactive || ++ticks % 50 == 0) {
            manager->UpdateStatusString();
            printf(interactive ? "\r%-78.78s" : "%s\n", Shown(manager->GetStatusString()).c_str());
            fflush(stdout);
        }
    }
    manager->StopProcess(0);
    if (interactive) printf("\r%-78s\r", "");
    uint32_t status = manager->GetProcessStatus();
    if (IsCompleted(status)) return 1;
    Error("%s\n", *manager->GetStatusString() ? Shown(manager->GetStatusString()).c_str() : "The operation failed.");
    return 0;
}

const char* ZRK_CmdTool::GetStatusDescription(uint32_t status)
{
    switch (status) {
    case ZRK_STATUS_FAILED:
    case ZRK_STATUS_ABORTED: return "Error";
    case ZRK_STATUS_COMPLETED:
    case ZRK_STATUS_COMPLETED_WITH_ERRORS:
    case ZRK_STATUS_COMPLETED_TASK: return "Ready";
    case ZRK_STATUS_IDLE: return "Idle";
    case ZRK_STATUS_RUNNING: return "Active";
    case ZRK_STATUS_PAUSED: return "Paused";
    case ZRK_STATUS_CANCELED: return "Canceled";
    default: return "INV";
    }
}

int ZRK_CmdTool::ShowResults(ZRK_ConfigObj* results)
{
    if (!results) return 0;
    printf("\n");
    for (uint32_t i = 0; i < results->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!results->GetFieldByIndex(i, &field) || !field || field->AsConfigObj()) continue;
        // The run's time and rate read as every report of the run shows them.
        char measure[WPQ_STATUS_TEXT_SIZE];
        const char* value = WPQ_FormatRunMeasure(field->GetName(), field->GetValue(), measure, sizeof measure)
                                ? measure
                                : field->GetValue();
        printf("%-28s: %s\n", Shown(field->GetName()).c_str(), Shown(value).c_str());
    }
    return 1;
}

int ZRK_CmdTool::ShowProcessErrors(ZRK_ProcessLog* log)
{
    if (!log) return 0;
    // On standard error, which a script or cron keeps when it drops the
    // results; a run that fails everywhere names the first ones and counts
    // the rest (the run's log keeps more, and counts what it could not keep).
    const uint32_t total = log->GetErrorCount() + log->GetDroppedCount();
    Error("\nProcess Errors (%u):\n\n", total);
    uint32_t shown = 0;
    for (auto* item = log->GetOperationList()->GetHead(); item && shown < kShownErrors; item = item->GetNext()) {
        ZRK_ProcessOp* op = item->GetValue();
        if (!op) continue;
        Error("%s - %s\n", Shown(op->GetName()).c_str(), Shown(op->GetDescription()).c_str());
        ++shown;
    }
    if (total > shown) Error("... and %u more\n", total - shown);
    return 1;
}
