#pragma once
// Message reporting: every message of the system goes through
// ZRK_GetReportFunction(__FILE__, __LINE__)(level, format, ...) and reaches
// the one process-wide sink. The sink may be replaced at any time from any
// thread; a report in flight finishes on the sink it started with.
#include <cstdarg>
#include <cstdint>
#include <string>

enum : uint32_t {
    ZRK_LEVEL_DEBUG = 2,
    ZRK_LEVEL_INFO = 3,
    ZRK_LEVEL_WARNING = 4,
    ZRK_LEVEL_ERROR = 5,
};

// One reported message as the sink receives it.
struct ZRK_ReportMessage {
    uint32_t level;
    const char* sourceFile; // the reporting code's own file
    int line;
    uint64_t absTime; // 100-ns ticks since 1601-01-01 UTC
    std::string text;
};

// Where messages go: the console, a debug log, a GUI message console.
// OnReport may be called from several threads at once; the sink guards itself.
class ZRK_ReportSink
{
  public:
    virtual ~ZRK_ReportSink() = default;
    virtual void OnReport(const ZRK_ReportMessage& message) = 0;
};

// Prints the level tag (ZRK_GetLevelTag), the date, the time and the text, one line per message.
// Messages below the minimum level are dropped.
class ZRK_ConsoleSink : public ZRK_ReportSink
{
  public:
    explicit ZRK_ConsoleSink(uint32_t minLevel = ZRK_LEVEL_INFO, bool toStderr = true);
    void OnReport(const ZRK_ReportMessage& message) override;
    void SetMinLevel(uint32_t level) { m_minLevel = level; }

  private:
    uint32_t m_minLevel;
    bool m_stderr;
};

// The reporter that ZRK_GetReportFunction hands out: it remembers the caller's
// file and line and formats printf-style.
class ZRK_Reporter
{
  public:
    ZRK_Reporter(const char* sourceFile, int line) : m_file(sourceFile), m_line(line) {}
    void operator()(uint32_t level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    void Report(uint32_t level, const char* format, va_list args) const;

  private:
    const char* m_file;
    int m_line;
};

ZRK_Reporter ZRK_GetReportFunction(const char* sourceFile, int line);

// Installs the sink of the process and returns the previous one. The caller
// owns the sink and keeps it alive until it is replaced. Null restores the
// default console sink (warnings and errors on standard error).
ZRK_ReportSink* ZRK_SetReportSink(ZRK_ReportSink* sink);

// The text a user reads of a message: without the names of the program's
// own code that a message may begin with ("ZRK_Class::Function: ",
// "WPQ_Class: ", one after the other), which tell a developer where it was
// reported (the message's source file and line tell that too) and the user
// nothing. The one rule: every sink that shows or keeps messages for users
// (console, message console, journal), the capture that hands a failure's
// reason on (to a client's reply, a box), a client showing a server's
// reason and the web pages' message blocks pass their texts through it.
// Any other text is returned as it is.
std::string ZRK_UserText(const std::string& text);
const char* ZRK_UserText(const char* text);

// Short level tag used in console and log lines: " D ", " I ", " W " for
// levels 2 to 4, "ERR" for every other level.
const char* ZRK_GetLevelTag(uint32_t level);
