#pragma once
// Small services of the console program: report file names, memory figures,
// host lists, text helpers and the network enumeration in the form the
// handlers use. Stateless; any thread.
#include <cstdint>
#include <string>
#include <vector>

class ZRK_ClsReport;
class ZRK_ConfigObj;
class ZRK_SqlManager;
class WPQ_ConfigUser;

// An option that chooses what a run does with the classified files, and the
// process mode it asks for.
struct tagZRK_VANDRA_ACTION {
    const char* option;
    uint32_t mode;
};

class ZRK_VandraSupport
{
  public:
    // The action options, in the order in which the first present one wins
    // ("classify_command", a custom command whose text is its value, last).
    // A run does one of them.
    static const tagZRK_VANDRA_ACTION* GetActionOptions(uint32_t* count);
    // The path of a file named name in folder: name is made a plain file name
    // (ZRK_NormalizeFileName: no '/', not "." or ".."), joined to the folder
    // and normalised (absolute); the result must lie directly in the
    // folder. 0 when the path does not fit.
    static int BuildFileInFolder(const char* folder, const char* name, char* path, uint32_t size);
    // The regular files of folder whose names end in suffix, in name order
    // (symbolic links and other kinds are left out and named in skipped).
    // 0 with err when the folder cannot be read.
    static int ListFiles(const char* folder, const char* suffix, std::vector<std::string>* files,
                         std::vector<std::string>* skipped, uint32_t* err);
    // 1 for an existing folder (links followed).
    static int IsFolder(const char* path);
    // 1 for the file formats a zip archive may hold.
    static int IsReportCompressible(uint32_t format);
    // 1 when any -save_ option is on the command line.
    static int HasSaveOption(ZRK_ConfigObj* options);

    // Connects manager to the report database: the user configuration's ODBC
    // data source when it is enabled, else the embedded database in the
    // user's data folder. errText gets the driver's reason of a failed
    // connect.
    enum DatabaseState { kDatabaseConnected, kNoDataSource, kConnectFailed };
    static DatabaseState ConnectDatabase(ZRK_SqlManager* manager, WPQ_ConfigUser* userConfig, char* errText,
                                         uint32_t size);

    static int GetMemoryStatus(uint64_t* total, uint64_t* available, uint32_t* err);
    static uint32_t GetMaxProcThreads();
    // The hosts of a list separated by ';', ',' or blanks (tokens of at most
    // 259 bytes; longer ones are left out).
    static std::vector<std::string> SplitHosts(const char* list);
    // The servers of the network (ZRK_EnumHosts: SMB browsing, mDNS and the
    // servers the user's share list names) and the shares of one host that
    // this process can open, as "//host/share" (ZRK_EnumNetworkDrives).
    static int EnumHosts(std::vector<std::string>* hosts, uint32_t* err);
    static int EnumNetworkDrives(const char* host, std::vector<std::string>* shares, uint32_t* err);
    // Asks for the privileges a metadata copy needs; 1 when they are there.
    static int ElevatePermissions(uint32_t flags, uint32_t* err);

    static void ToUpper(char* text);
    static std::string ToUpper(const std::string& text);
    static std::string ToLower(const std::string& text);
    static std::string GetExtension(const char* fileName);
    static std::string EscapeXml(const char* text);
    // Writes the file whole through a temporary name; 0 with err.
    static int WriteWholeFile(const char* path, const std::string& text, uint32_t* err);

    // The results table of a run: each top-level group with files, its file
    // count, space and share, in the report's sorting mode.
    static int PrintResultsTable(ZRK_ClsReport* report);
    // The report's header with its totals and its results table, once; with
    // files, then every file by group and class in the report's sorting mode;
    // scramble masks the names of files and folders.
    static int PrintReport(ZRK_ClsReport* report, int files, int scramble);
};
