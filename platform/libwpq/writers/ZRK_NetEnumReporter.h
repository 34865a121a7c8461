#pragma once
// The list reports of a network enumeration: the servers, or the shares of
// the servers, as an HTML, text, CSV, PDF or Excel file (report format codes
// 0, 1, 2, 6 and 15).
//
// Both lists are one table (a row per server or share, with its status,
// disk space and free percentage; server sizes count each volume once) that
// every format writes; a row is coloured by its status as
// GetStatusColorExcel says (HTML and Excel) and bold where
// IsStatusFondBold says. Texts of the network are escaped for the format
// (WPQ_Escape). The file is written to a temporary name and renamed when
// whole (WPQ_ReportOutput): a failed save leaves no file.
//
// The configurations are borrowed and may be null. Not copyable. No lock:
// read the servers after the enumeration has stopped.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <string>
#include <vector>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_NetEnumServer;

class ZRK_NetEnumReporter : public ZRK_Object
{
  public:
    ZRK_NetEnumReporter(WPQ_Config* config, WPQ_ConfigUser* userConfig);
    ZRK_NetEnumReporter(const ZRK_NetEnumReporter&) = delete;
    ZRK_NetEnumReporter& operator=(const ZRK_NetEnumReporter&) = delete;

    // 1 when the file was written; 0 for an unknown format, an empty path or
    // a failed write (GetLastError tells why).
    int SaveServerList(ZRK_List<ZRK_NetEnumServer*>* servers, uint32_t format, const char* path);
    int SaveShareList(ZRK_List<ZRK_NetEnumServer*>* servers, uint32_t format, const char* path);
    uint32_t GetLastError() const { return m_lastError; }

    // Fill colour (0xRRGGBB) and bold text of a row by its status: 0 light
    // blue, 1 light green, 4 light yellow and bold, 5 light red and bold,
    // any other white and not bold.
    static uint32_t GetStatusColorExcel(uint32_t status);
    static int IsStatusFondBold(uint32_t status);

    struct Table {
        std::string title;
        std::vector<std::string> columns;
        std::vector<bool> numeric; // right-aligned columns
        struct Row {
            uint32_t status;
            std::vector<std::string> cells;
        };
        std::vector<Row> rows;
    };

  private:
    int Save(const Table& table, uint32_t format, const char* path);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    uint32_t m_lastError = 0;
};
