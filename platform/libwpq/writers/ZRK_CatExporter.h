#pragma once
// Writes a category table (of a classifier) to a file in a report format:
// HTML, text, CSV, XML, PDF or Excel (report or summary codes alike), each
// category with its files, bytes and share of the classifier's totals. The
// file appears only when complete.
//
// Runs on the caller's thread (a category table is small). Not copyable.
#include "ZRK_NameHashTable.h"
#include "ZRK_Object.h"

#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
struct tagZRK_CLS_CATEGORY;

class ZRK_CatExporter : public ZRK_Object
{
  public:
    // sortMode orders the rows (0 space descending, 1 files descending, 2
    // space ascending, 3 files ascending); compress packs the file into a
    // zip archive of that name. The totals are those the shares are taken of
    // (0: the sum of the categories).
    ZRK_CatExporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, uint32_t sortMode, uint32_t compress,
                    uint32_t totalFiles, uint64_t totalSpace);
    ZRK_CatExporter(const ZRK_CatExporter&) = delete;
    ZRK_CatExporter& operator=(const ZRK_CatExporter&) = delete;

    WPQ_Config* GetConfig() const { return m_config; }
    WPQ_ConfigUser* GetUserConfig() const { return m_userConfig; }
    // What the categories sort by, shown in the report's header (may be null).
    void SetModeDescription(const char* text) { m_modeDescription = text; }
    // 1 when the file is complete at path; 0 (reported at level 5 with the
    // reason) for a format without a writer, no memory or a write failure.
    int ExportCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* title, uint32_t format,
                         const char* path);
    // Why the last export failed; empty after one that succeeded.
    const char* GetFailureReason() const { return m_failureReason; }

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    uint32_t m_sortMode;
    uint32_t m_compress;
    uint32_t m_totalFiles;
    uint64_t m_totalSpace;
    const char* m_modeDescription = nullptr;
    char m_failureReason[260] = "";
};
