#include "ZRK_Report.h"

#include "ZRK_ReportCapture.h"
#include "ZRK_Time.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace
{

ZRK_ConsoleSink& DefaultSink()
{
    static ZRK_ConsoleSink sink(ZRK_LEVEL_WARNING);
    return sink;
}

// The sink pointer is read on every report and written rarely: a shared lock
// lets reporters run in parallel while a replacement waits for them to finish.
std::shared_mutex g_sinkLock;
ZRK_ReportSink* g_sink = nullptr;

std::string FormatText(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string(format);
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

} // namespace

namespace
{

// The length of one code name and its ": " at text (0 when there is none):
// "ZRK_" or "WPQ_", a name, any "::Member", then ": ".
size_t CodeNameLength(const char* text)
{
    if (strncmp(text, "ZRK_", 4) != 0 && strncmp(text, "WPQ_", 4) != 0) return 0;
    auto word = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    size_t at = 4;
    if (!word(text[at])) return 0;
    while (word(text[at]))
        ++at;
    while (text[at] == ':' && text[at + 1] == ':') {
        at += 2;
        if (text[at] == '~') ++at;
        if (!word(text[at])) return 0;
        while (word(text[at]))
            ++at;
    }
    return text[at] == ':' && text[at + 1] == ' ' ? at + 2 : 0;
}

} // namespace

const char* ZRK_UserText(const char* text)
{
    if (!text) return text;
    for (size_t n = CodeNameLength(text); n; n = CodeNameLength(text))
        text += n;
    return text;
}

std::string ZRK_UserText(const std::string& text)
{
    const char* shown = ZRK_UserText(text.c_str());
    return shown == text.c_str() ? text : std::string(shown, text.size() - size_t(shown - text.c_str()));
}

const char* ZRK_GetLevelTag(uint32_t level)
{
    switch (level) {
    case ZRK_LEVEL_DEBUG: return " D ";
    case ZRK_LEVEL_INFO: return " I ";
    case ZRK_LEVEL_WARNING: return " W ";
    default: return "ERR"; // errors, and any level that is not one of the three above
    }
}

ZRK_ConsoleSink::ZRK_ConsoleSink(uint32_t minLevel, bool toStderr) : m_minLevel(minLevel), m_stderr(toStderr) {}

void ZRK_ConsoleSink::OnReport(const ZRK_ReportMessage& message)
{
    if (message.level < m_minLevel) return;
    char date[64], time[64];
    ZRK_FormatLocalDate(message.absTime, date, sizeof date);
    ZRK_FormatLocalTime(message.absTime, time, sizeof time);
    // One fprintf per line: stdio locks the stream, so lines of two threads never mix.
    fprintf(m_stderr ? stderr : stdout, "%s %s %s %s\n", ZRK_GetLevelTag(message.level), date, time,
            ZRK_UserText(message.text.c_str()));
}

void ZRK_Reporter::operator()(uint32_t level, const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    Report(level, format, args);
    va_end(args);
}

void ZRK_Reporter::Report(uint32_t level, const char* format, va_list args) const
{
    ZRK_ReportMessage message{level, m_file, m_line, ZRK_GetAbsTime(), FormatText(format ? format : "", args)};
    ZRK_ReportCapture::Offer(level, message.text);
    std::shared_lock lock(g_sinkLock);
    (g_sink ? *g_sink : static_cast<ZRK_ReportSink&>(DefaultSink())).OnReport(message);
}

ZRK_Reporter ZRK_GetReportFunction(const char* sourceFile, int line)
{
    return ZRK_Reporter(sourceFile, line);
}

ZRK_ReportSink* ZRK_SetReportSink(ZRK_ReportSink* sink)
{
    std::unique_lock lock(g_sinkLock);
    ZRK_ReportSink* previous = g_sink;
    g_sink = sink;
    return previous;
}
