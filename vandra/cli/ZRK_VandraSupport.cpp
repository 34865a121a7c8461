/*
 * Answers small questions for the command handlers (paths, text, hosts, memory, the database
 * state) and prints classification reports to stdout. A printed report starts with its totals,
 * goes on to the results table and, on request, walks down through groups, classes and files.
 * Sorting acts on the report's own lists just before they are walked, so printing changes their
 * order. Functions that list hosts, shares or files append to the caller's vectors and do not
 * clear them first.
 */
#include "ZRK_VandraSupport.h"
#include "reports/ZRK_ClsReportManager.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_CmdTool.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_String.h"
#include "base/WPQ_ConfigWalk.h"
#include "base/WPQ_Paths.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_ConfigUser.h"
#include "net/ZRK_NetDrives.h"
#include "report/WPQ_PathHash.h"
#include "report/ZRK_ClsReport.h"
#include "report/ZRK_ClsResultsModule.h"
#include "scan/ZRK_FileScanner.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_ReportFileName.h"
#include "writers/WPQ_ReportWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{

std::string Shown(const char* text)
{
    return ZRK_CmdTool::Shown(text);
}

char Mask(char c, size_t i)
{
    // Dots and slashes stay, so a masked path keeps its folder depth and the place of its
    // extension.
    if (c == '.' || c == '/') return c;
    // As 13 is half of 26, the position matters only by being even or odd: 'a' (97) gives 679 % 26
    // = 3, so 'd', at index 0, and 692 % 26 = 16, so 'q', at index 1.
    return char('a' + (uint8_t(c) * 7 + i * 13) % 26);
}

void PrintGroupFiles(ZRK_ClsReport* report, ZRK_ClsResultsGroup* group, int scramble, int depth)
{
    std::string indent(size_t(depth) * 4, ' ');
    for (auto* c = group->GetClassList()->GetHead(); c; c = c->GetNext()) {
        ZRK_ClsResultsClass* cls = c->GetValue();
        // A class without a file pool gets no heading either.
        if (!cls || !cls->GetFilePool()) continue;
        printf("%s%s\n", indent.c_str(), Shown(cls->GetClassName()).c_str());
        ZRK_FilePoolEx* pool = cls->GetFilePool();
        // The sort must come before the loop, which reads the files by index and prints them in
        // that order.
        pool->SortFileList(report->GetSortingMode());
        for (uint32_t i = 0; i < pool->GetFileCount(); ++i) {
            tagWPQ_FILE_EX* entry = nullptr;
            if (!pool->GetFileItem(i, &entry) || !entry) continue;
            // An entry holds only its folder's id; the report's path hash turns that into the
            // folder's path.
            std::string full = std::string(report->GetPathHash()->GetPath(entry->dirId)) + "/" + entry->fileName;
            // The mask runs over the joined path, folders included, and k counts from the start of
            // the path, not of the file name.
            if (scramble)
                for (size_t k = 0; k < full.size(); ++k)
                    full[k] = Mask(full[k], k);
            printf("%s    %s (%llu)\n", indent.c_str(), Shown(full.c_str()).c_str(),
                   static_cast<unsigned long long>(entry->size));
        }
    }
    // Sub-groups hold their own classes.
    for (auto* g = group->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        if (!g->GetValue()) continue;
        printf("%s%s\n", indent.c_str(), Shown(g->GetValue()->GetGroupName()).c_str());
        // One level deeper is four more blanks. At depth 1 a class name and a sub-group's name
        // stand at column 4, and the sub-group's own classes at column 8.
        PrintGroupFiles(report, g->GetValue(), scramble, depth + 1);
    }
}

} // namespace

const tagZRK_VANDRA_ACTION* ZRK_VandraSupport::GetActionOptions(uint32_t* count)
{
    // Static, so the returned pointer outlives the call. The count comes from the array itself, so
    // a new row needs no other edit here, but its place in the table sets its precedence.
    static const tagZRK_VANDRA_ACTION actions[] = {
        {"classify", ZRK_PROCESS_CLASSIFY},
        {"link", ZRK_PROCESS_LINK},
        {"copy", ZRK_PROCESS_COPY},
        {"move", ZRK_PROCESS_MOVE},
        {"compressed_copy", ZRK_PROCESS_ZIP_COPY},
        {"compressed_move", ZRK_PROCESS_ZIP_MOVE},
        {"move_and_link", ZRK_PROCESS_MOVE_AND_LINK},
        {"classify_command", ZRK_PROCESS_EXECUTE},
    };
    *count = sizeof actions / sizeof actions[0];
    return actions;
}

int ZRK_VandraSupport::IsReportCompressible(uint32_t format)
{
    return WPQ_ReportWriter::IsCompressible(format);
}

int ZRK_VandraSupport::HasSaveOption(ZRK_ConfigObj* options)
{
    for (uint32_t i = 0; i < options->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        // Compares the first five characters only, so "save_to_database" counts while a plain
        // "save" does not. The first match settles it.
        if (options->GetFieldByIndex(i, &field) && field && strncmp(field->GetName(), "save_", 5) == 0) return 1;
    }
    return 0;
}

int ZRK_VandraSupport::GetMemoryStatus(uint64_t* total, uint64_t* available, uint32_t* err)
{
    struct sysinfo info;
    // sysinfo reports its figures in units of mem_unit bytes; they are widened to 64 bits before
    // the multiplication so that large memories do not overflow.
    if (sysinfo(&info) != 0) {
        if (err) *err = uint32_t(errno);
        return 0;
    }
    if (total) *total = uint64_t(info.totalram) * info.mem_unit;
    // Free memory plus buffers, without the page cache, so the figure is a low estimate. With 1000
    // free and 200 buffer units of 4096 bytes it is 4,915,200.
    if (available) *available = (uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
    return 1;
}

uint32_t ZRK_VandraSupport::GetMaxProcThreads()
{
    return ZRK_FileScanner::kMaxThreads;
}

std::vector<std::string> ZRK_VandraSupport::SplitHosts(const char* list)
{
    std::vector<std::string> hosts;
    std::string token;
    for (const char* p = list ? list : "";; ++p) {
        // The terminating zero counts as a separator too, so the last host is stored before the
        // loop ends. "a;;b, c" gives a, b and c, as empty tokens are dropped; a null list gives no
        // hosts.
        if (*p == 0 || *p == ';' || *p == ',' || *p == ' ') {
            if (!token.empty() && token.size() < 260) hosts.push_back(token);
            token.clear();
            if (*p == 0) break;
        } else {
            token += *p;
        }
    }
    return hosts;
}

int ZRK_VandraSupport::EnumHosts(std::vector<std::string>* hosts, uint32_t* err)
{
    ZRK_ConfigObj found("NetHosts");
    if (!ZRK_EnumHosts(&found, err)) return 0;
    return WPQ_ForEachField(&found, "Host", [&](ZRK_Field* field) {
        if (field->GetValue()) hosts->push_back(field->GetValue());
        return 1;
    });
}

int ZRK_VandraSupport::EnumNetworkDrives(const char* host, std::vector<std::string>* shares, uint32_t* err)
{
    ZRK_ConfigObj found("ShareList");
    if (!ZRK_EnumNetworkDrives(host, 0, &found, err)) return 0;
    return WPQ_ForEachChildObj(&found, "Share", [&](ZRK_ConfigObj* share) {
        char name[ZRK_NAME_SIZE] = "";
        // A share without a RemoteName, or with an empty one, is left out.
        if (share->GetField("RemoteName", name, sizeof name) && name[0]) shares->push_back(name);
        return 1;
    });
}

int ZRK_VandraSupport::ElevatePermissions(uint32_t flags, uint32_t* err)
{
    // Owners and ACLs of copies need the owner-change capability; a process
    // either has it (root) or cannot gain it.
    if (geteuid() == 0) return 1;
    if (err) *err = EPERM;
    return 0;
}

void ZRK_VandraSupport::ToUpper(char* text)
{
    // Changes the text in place and accepts null. Only ASCII letters change, whatever the locale,
    // so the bytes of UTF-8 sequences stay intact.
    for (; text && *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

std::string ZRK_VandraSupport::ToUpper(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string ZRK_VandraSupport::ToLower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string ZRK_VandraSupport::GetExtension(const char* fileName)
{
    const char* dot = fileName ? strrchr(fileName, '.') : nullptr;
    // "a.tar.gz" gives "gz"; "name." and ".profile" give an empty string, the latter because a
    // leading dot marks a hidden file. Pass a bare file name: with folders, "dir.d/file" would
    // give "d/file".
    return dot && dot != fileName ? std::string(dot + 1) : std::string();
}

std::string ZRK_VandraSupport::EscapeXml(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Both quote characters are escaped as well, so the result fits in an attribute value as
        // well as in element text.
        switch (*p) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        // The cast to uint8_t matters where char is signed: without it the bytes of UTF-8
        // sequences would be negative, fall below 0x20 and turn into '?'.
        default:
            // Control characters have no place in XML 1.0 text.
            if (uint8_t(*p) < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
                out += '?';
            else
                out += *p;
        }
    }
    return out;
}

int ZRK_VandraSupport::WriteWholeFile(const char* path, const std::string& text, uint32_t* err)
{
    return ZRK_WriteFileAtomic(path, text.data(), text.size(), 0644, err);
}

int ZRK_VandraSupport::PrintResultsTable(ZRK_ClsReport* report)
{
    ZRK_ClsResultsModule* module = report->GetResultsModule();
    module->SortGroupList(report->GetSortingMode(), 0);
    printf("\nFile Classification Results:\n\n");
    uint64_t total = module->GetTotalSpace();
    for (auto* item = module->GetGroupList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsResultsGroup* group = item->GetValue();
        if (!group || group->GetFileCount() == 0) continue;
        // An empty total or group gives 0 and avoids a division by zero; 250 bytes of 1000 give
        // 25.
        double percent = total && group->GetTotalSize() ? double(group->GetTotalSize()) / double(total) * 100.0 : 0;
        char count[64], size[260], pct[260];
        snprintf(count, sizeof count, "%u File%s", group->GetFileCount(), group->GetFileCount() >= 2 ? "s" : "");
        ZRK_FormatSize(group->GetTotalSize(), size, sizeof size);
        ZRK_FormatPercent(percent, pct, sizeof pct);
        printf("%-44s - %-14s %-14s %s\n", Shown(group->GetGroupName()).c_str(), count, size, pct);
    }
    return 1;
}

int ZRK_VandraSupport::PrintReport(ZRK_ClsReport* report, int files, int scramble)
{
    char size[260], time[64];
    ZRK_FormatSize(report->GetTotalSpace(), size, sizeof size);
    ZRK_FormatTime(report->GetProcessTime(), time, sizeof time);
    printf("Report Title: %s\nLabel:        %s\nHost:         %s\nDate:         %s %s\n",
           Shown(report->GetReportTitle()).c_str(), Shown(report->GetLabel()).c_str(),
           Shown(report->GetHostName()).c_str(), Shown(report->GetDate()).c_str(), Shown(report->GetTime()).c_str());
    printf("Total Files:  %u\nTotal Dirs:   %u\nTotal Space:  %s\nProcess Time: %s\n", report->GetTotalFiles(),
           report->GetTotalDirs(), size, time);
    // This also sorts the group list, so the file listing below follows the order of the table.
    PrintResultsTable(report);
    if (!files) return 1;
    for (auto* g = report->GetResultsModule()->GetGroupList()->GetHead(); g; g = g->GetNext()) {
        ZRK_ClsResultsGroup* group = g->GetValue();
        if (!group || group->GetFileCount() == 0) continue;
        printf("\n%s\n", Shown(group->GetGroupName()).c_str());
        PrintGroupFiles(report, group, scramble, 1);
    }
    return 1;
}

int ZRK_VandraSupport::BuildFileInFolder(const char* folder, const char* name, char* path, uint32_t size)
{
    if (!path || size == 0) return 0;
    // Emptied before the checks, so a refused call leaves no old path in the caller's buffer.
    path[0] = 0;
    if (!folder || !*folder || !name) return 0;
    char plain[260];
    // Works on a copy because normalising edits the buffer it is given.
    if (!ZRK_StrCpyWhole(plain, name, sizeof plain) || !ZRK_NormalizeFileName(plain, sizeof plain)) return 0;
    char base[4096], dir[4096];
    std::string joined = ZRK_JoinPath(folder, plain);
    // Folder and joined path are normalised the same way, so their texts can be compared. For
    // "/out" and "a.xml" the path is "/out/a.xml", whose folder "/out" equals base; any other
    // folder is refused.
    if (!ZRK_NormalizePath(folder, base, sizeof base, 1) || !ZRK_NormalizePath(joined.c_str(), path, size, 1) ||
        !ZRK_GetDirName(path, dir, sizeof dir) || strcmp(dir, base) != 0) {
        // The path may already be filled in when the folder comparison fails.
        path[0] = 0;
        return 0;
    }
    return 1;
}

int ZRK_VandraSupport::ListFiles(const char* folder, const char* suffix, std::vector<std::string>* files,
                                 std::vector<std::string>* skipped, uint32_t* err)
{
    DIR* dir = opendir(folder);
    if (!dir) {
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    const size_t tail = strlen(suffix);
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        size_t length = strlen(e->d_name);
        // The name must be longer than the suffix, so a file called just ".xml" does not match
        // ".xml".
        if (length > tail && strcmp(e->d_name + length - tail, suffix) == 0) names.emplace_back(e->d_name);
    }
    closedir(dir);
    // readdir gives no defined order; sorting makes runs repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        std::string path = ZRK_JoinPath(folder, name.c_str());
        // lstat does not follow links, so a symbolic link fails the regular-file test. A file
        // removed since the folder was read lands in skipped too.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files->push_back(path);
        else if (skipped)
            skipped->push_back(path);
    }
    return 1;
}

int ZRK_VandraSupport::IsFolder(const char* path)
{
    return WPQ_ReportFileName::IsFolder(path);
}

ZRK_VandraSupport::DatabaseState ZRK_VandraSupport::ConnectDatabase(ZRK_SqlManager* manager, WPQ_ConfigUser* userConfig,
                                                                    char* errText, uint32_t size)
{
    // Translates the report manager's result into this class's own enum; any result not named here
    // counts as a failed connect.
    switch (ZRK_ClsReportManager::ConnectUserDatabase(manager, userConfig, errText, size)) {
    case ZRK_ClsReportManager::kUserDatabaseConnected: return kDatabaseConnected;
    case ZRK_ClsReportManager::kNoUserDataSource: return kNoDataSource;
    default: return kConnectFailed;
    }
}
