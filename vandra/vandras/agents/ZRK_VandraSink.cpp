/*
 * Passes each report to the debug log, if there is one, and then writes it as one line to a
 * standard stream. The constructor settles once whether that line takes the journal's form or the
 * dated one, so OnReport only reads members that no longer change.
 */
#include "agents/ZRK_VandraSink.h"

#include "ZRK_Report.h"
#include "ZRK_Time.h"
#include "base/WPQ_Escape.h"
#include "jobs/ZRK_DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

ZRK_VandraSink::ZRK_VandraSink(ZRK_DebugLog* log, Mode mode)
    : m_log(log), m_mode(mode), m_journal(mode == kDaemon ? IsJournalStream() : 0)
{
}

int ZRK_VandraSink::IsJournalStream()
{
    // systemd sets "device:inode" of the stream it connected to standard
    // error; a redirected standard error no longer matches.
    const char* stream = getenv("JOURNAL_STREAM");
    unsigned long long device = 0, inode = 0;
    struct stat st;
    // Both numbers must be read and match: for "8:1234", standard error must be inode 1234 on
    // device 8. An unset or malformed variable, or a failed fstat, means no journal.
    if (!stream || sscanf(stream, "%llu:%llu", &device, &inode) != 2 || fstat(2, &st) != 0) return 0;
    return (unsigned long long)st.st_dev == device && (unsigned long long)st.st_ino == inode ? 1 : 0;
}

void ZRK_VandraSink::OnReport(const ZRK_ReportMessage& message)
{
    if (m_log) m_log->OnReport(message);
    // Only the printed line is escaped; the debug log has already received the message unchanged.
    std::string text = WPQ_Escape::Printable(ZRK_UserText(message.text.c_str()));
    if (m_journal) {
        // syslog priorities: 7 debug, 6 info, 4 warning, 3 error.
        int priority = message.level <= ZRK_LEVEL_DEBUG     ? 7
                       : message.level == ZRK_LEVEL_INFO    ? 6
                       : message.level == ZRK_LEVEL_WARNING ? 4
                                                            : 3;
        fprintf(stderr, "<%d>%s\n", priority, text.c_str());
        return;
    }
    char date[64], time[64];
    ZRK_FormatLocalDate(message.absTime, date, sizeof date);
    ZRK_FormatLocalTime(message.absTime, time, sizeof time);
    FILE* out = m_mode == kConsole ? stdout : stderr;
    fprintf(out, "%s %s %s %s\n", ZRK_GetLevelTag(message.level), date, time, text.c_str());
    fflush(out);
}
