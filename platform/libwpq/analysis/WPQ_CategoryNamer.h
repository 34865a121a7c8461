#pragma once
// The one place that decides the category texts of a file in a
// classification mode; the report classifier and the search-results
// classifier both ask it, so a file lands in the same category in either.
//
// Category texts by mode (the filter builders parse them back):
//  0 the extension in upper case, "NOEXT" without one (key: the same text);
//  2 "Zero-Length Files", "Tiny Files (1 Byte ... 1 KB)", "Small Files (1 KB
//    ... 100 KB)", "Medium-Sized Files (100 KB ... 10 MB)", "Large Files (10 MB
//    ... 100 MB)", "Very Large Files (100 MB ... 1 GB)", "Huge Files (More
//    Than 1 GB)";
//  3 the owner name ("Unknown" when none is known);
//  4, 5, 6 the age in calendar days of the creation, modification or last
//    access time, after "Created", "Last Modified" or "Last Accessed":
//    "Today", "Yesterday", "2 - 6 Days", "7 - 29 Days", "30 - 89 Days",
//    "90 - 179 Days", "180 - 364 Days", "1 - 2 Years", "More Than 2 Years",
//    "in the Future";
//  7, 8, 9 the month, "Created Mar-2019" (prefixes as above);
//  10, 11, 12 the age in days, "Created 5 Days Ago", older than the history
//    days "Created More Than 30 Days Ago";
//  13 the name of the first custom rule list the file matches, else
//    "Unknown Files";
//  15 one category per attribute of WPQ_ATTR_CATEGORIES the file has, by
//    its display name ("Symbolic Link", "Executable", ...);
//  16 the top directory: the first folder below the file's input (the
//    input's own name for files directly in it);
//  17, 18, 19 the year, "Created 2019"; outside the minimum and maximum
//    year (when set) "Created Before 1990" / "Created After 2030";
//  21, 22, 23 the hour of day, "Created At 14:00 - 14:59";
//  1, 14, 20 and above: the class of the plug-in that holds the file (14:
//    its top-level group); a file without one falls back to mode 0.
//
// Threads: BuildCategories only reads the settings and the initialised
// custom rules, so one namer may serve several threads once set up; the
// setters and InitCustomRules are for the owner while nothing classifies.
#include "ZRK_List.h"
#include "analysis/WPQ_CategoryFile.h"

struct tagZRK_CLS_CATEGORY;

#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;
class ZRK_SearchRuleSet;

class WPQ_CategoryNamer
{
  public:
    enum : uint32_t { kMaxCategoriesPerFile = 12, kNameSize = 260 };

    // Nothing is owned; any may be null (no custom rules: every file of mode
    // 13 is "Unknown Files").
    WPQ_CategoryNamer(WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* params,
                      ZRK_SearchRuleSet* customRules)
        : m_config(config), m_userConfig(userConfig), m_params(params), m_customRules(customRules)
    {
    }

    uint32_t GetHistoryDays() const { return m_historyDays; }
    void SetHistoryDays(uint32_t days) { m_historyDays = days; }
    uint32_t GetMinYear() const { return m_minYear; }
    void SetMinYear(uint32_t year) { m_minYear = year; }
    uint32_t GetMaxYear() const { return m_maxYear; }
    void SetMaxYear(uint32_t year) { m_maxYear = year; }
    ZRK_SearchRuleSet* GetCustomRules() const { return m_customRules; }

    // Prepares the custom rule lists for mode 13; 0 when one cannot be
    // initialised (mode 13 then puts every file into "Unknown Files").
    int InitCustomRules();

    // The category texts of one file in a mode, as the table above; now is
    // the reference time of the ages. Returns the number written (0..12); a
    // text longer than 259 bytes is cut.
    uint32_t BuildCategories(uint32_t mode, const WPQ_CategoryFile& file, uint64_t now, char names[][kNameSize]) const;

    // The input of a list of inputs (as commands and reports keep them) that
    // holds dir, or null: the root of mode 16.
    static const char* RootOf(const ZRK_List<uint32_t>* inputs, const char* dir);
    // The age of a category text of modes 10, 11 and 12, for putting those
    // categories in date order: N for "... N Days Ago", N + 1 for "... More
    // Than N Days Ago" (older than every day shown), -1 for "... in the
    // Future". 0 when the text is not a day-age category of that mode.
    static int GetDaysAgo(uint32_t mode, const char* name, int64_t* days);
    // Where a category text of a mode with a scale (2 sizes, 4 to 6 ages, 7
    // to 9 months, 10 to 12 days, 17 to 19 years, 21 to 23 hours) lies on
    // it: a smaller order comes first (smaller, younger, earlier). 0 when the
    // text is not one of the mode's.
    static int GetScaleOrder(uint32_t mode, const char* name, int64_t* order);
    // Orders categories along the scale of mode (see GetScaleOrder); texts
    // off the scale follow in byte order.
    static void SortByScale(uint32_t mode, tagZRK_CLS_CATEGORY** array, uint32_t count);
    // The modes whose category is the plug-in's class of the file.
    static bool IsModuleMode(uint32_t mode) { return mode == 1 || mode == 14 || mode == 20 || mode >= 24; }

  private:
    const char* CustomCategory(const WPQ_CategoryFile& file) const;

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_params;
    ZRK_SearchRuleSet* m_customRules;
    int m_customReady = 0;
    uint32_t m_historyDays = 30;
    uint32_t m_minYear = 0;
    uint32_t m_maxYear = 0;
};
