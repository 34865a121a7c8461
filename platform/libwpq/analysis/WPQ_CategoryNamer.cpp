/*
 * Sorts files into categories by producing their display texts, with a mode number choosing the
 * criterion, such as size, age, month, year, hour, owner or attributes. BuildCategories writes the
 * texts; GetScaleOrder and GetDaysAgo parse the same texts back into numbers, which SortByScale
 * uses to order categories by meaning instead of by alphabet. Both directions share the tables and
 * time words below, so a changed wording has to be changed on both sides. Custom rules take part
 * only after InitCustomRules has succeeded.
 */
#include "analysis/WPQ_CategoryNamer.h"

#include "analysis/WPQ_CategoryTable.h"

#include <algorithm>
#include <cctype>

#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_FileAttributes.h"
#include "base/WPQ_LocalTime.h"
#include "engine/WPQ_ResultsBuilder.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleSet.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The order matches TimeOf: each group of three modes subtracts its first mode to get the index
// for both.
const char* const kTimeWords[] = {"Created", "Last Modified", "Last Accessed"};

struct SizeClass {
    uint64_t upTo; // last size of the class
    const char* text;
};
// Ascending, because the first entry whose limit is not below the size wins: 1023 bytes are tiny,
// 1024 are small. The last limit takes in whatever remains, and the position serves as the sort
// order.
const SizeClass kSizes[] = {
    {0, "Zero-Length Files"},
    {1023, "Tiny Files (1 Byte ... 1 KB)"},
    {102399, "Small Files (1 KB ... 100 KB)"},
    {10485759, "Medium-Sized Files (100 KB ... 10 MB)"},
    {104857599, "Large Files (10 MB ... 100 MB)"},
    {1073741823, "Very Large Files (100 MB ... 1 GB)"},
    {UINT64_MAX, "Huge Files (More Than 1 GB)"},
};

struct AgeClass {
    int64_t upTo; // last age in days of the class
    const char* text;
};
// Searched like the sizes: 6 days give "2 - 6 Days", 7 give "7 - 29 Days", and 731 fall through to
// the last entry.
const AgeClass kAges[] = {
    {0, "Today"},
    {1, "Yesterday"},
    {6, "2 - 6 Days"},
    {29, "7 - 29 Days"},
    {89, "30 - 89 Days"},
    {179, "90 - 179 Days"},
    {364, "180 - 364 Days"},
    {730, "1 - 2 Years"},
    {INT64_MAX, "More Than 2 Years"},
};

// Calendar days between the local dates of now and t (0 today, 1 yesterday);
// negative for a time after now.
int64_t AgeInDays(uint64_t t, uint64_t now)
{
    // The full times are compared, not the days, so a time later on the current day already counts
    // as future.
    if (t > now) return -1;
    // A run asks with one "now" for all its files: its day is found once a
    // thread, so that the files' own times keep the conversion's cache (one
    // offset a thread), which "now" would otherwise push out at each file.
    thread_local uint64_t knownNow = 0;
    thread_local int64_t today = 0;
    // Zero marks a thread that has no day stored yet; a "now" of 0 is therefore converted on each
    // call.
    if (now != knownNow || knownNow == 0) {
        const WPQ_LocalDate a = WPQ_GetLocalDate(now);
        today = WPQ_DaysFromCivil(a.year, a.month, a.day);
        knownNow = now;
    }
    const WPQ_LocalDate b = WPQ_GetLocalDate(t);
    // The difference of day numbers ignores the clock: 23:59 yesterday is one day ago even at
    // 00:01 today.
    return today - WPQ_DaysFromCivil(b.year, b.month, b.day);
}

uint64_t TimeOf(uint32_t which, const tagZRK_FILE_DATE& d)
{
    return which == 0 ? d.creationTime : (which == 1 ? d.modificationTime : d.lastAccessTime);
}

// The first folder below root on the way to dir, or root's own name.
void TopDirectory(const char* dir, const char* root, char* out, size_t size)
{
    size_t rootLength = root ? strlen(root) : 0;
    // Trailing slashes are dropped so that "/data/" compares like "/data"; a lone "/" keeps its
    // one character.
    while (rootLength > 1 && root[rootLength - 1] == '/')
        --rootLength;
    // The character after the prefix must end a component, otherwise "/database" would pass as
    // lying below "/data". With root "/data", "/data/a/b" gives "a".
    if (root && rootLength && strncmp(dir, root, rootLength) == 0 && (dir[rootLength] == '/' || dir[rootLength] == 0)) {
        const char* rest = dir + rootLength;
        while (*rest == '/')
            ++rest;
        if (*rest) {
            const char* end = strchr(rest, '/');
            size_t n = end ? size_t(end - rest) : strlen(rest);
            ZRK_StrnCpy(out, std::string(rest, n).c_str(), size);
            return;
        }
        dir = root; // directly in the input: the input's own name
        std::string r(root, rootLength);
        // A file directly in "/data/photos" is listed under "photos".
        size_t slash = r.rfind('/');
        ZRK_StrnCpy(out, slash == std::string::npos ? r.c_str() : r.c_str() + slash + 1, size);
        // For the input "/" nothing follows the slash, so the slash itself becomes the name.
        if (!*out) ZRK_StrnCpy(out, "/", size);
        return;
    }
    // No input known: the last component of the directory.
    const char* slash = strrchr(dir, '/');
    // "/a/b" gives "b"; a path that ends in a slash or has none is used whole.
    ZRK_StrnCpy(out, slash && slash[1] ? slash + 1 : dir, size);
}

} // namespace

const char* WPQ_CategoryNamer::RootOf(const ZRK_List<uint32_t>* inputs, const char* dir)
{
    for (auto* it = inputs->GetHead(); it; it = it->GetNext()) {
        const char* root = it->GetName();
        size_t n = root ? strlen(root) : 0;
        // The last test serves inputs written with a trailing slash: for "/data/" the character
        // after the prefix already belongs to the next name. The first input that matches wins, in
        // list order, and the returned pointer belongs to the list.
        if (n && strncmp(dir, root, n) == 0 && (dir[n] == '/' || dir[n] == 0 || root[n - 1] == '/')) return root;
    }
    return nullptr;
}

int WPQ_CategoryNamer::InitCustomRules()
{
    // Cleared first, so a list that fails to initialize leaves custom naming switched off. Having
    // no rules at all is a success, but readiness stays 0.
    m_customReady = 0;
    if (!m_customRules) return 1;
    for (auto* it = m_customRules->GetHead(); it; it = it->GetNext())
        if (!it->GetValue() || !it->GetValue()->Init(m_config, m_userConfig, m_params)) {
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                      "WPQ_CategoryNamer::InitCustomRules: invalid rule list - %s",
                                                      it->GetName() ? it->GetName() : "");
            return 0;
        }
    m_customReady = 1;
    return 1;
}

const char* WPQ_CategoryNamer::CustomCategory(const WPQ_CategoryFile& file) const
{
    if (!m_customRules || !m_customReady) return "Unknown Files";
    WPQ_FileView view;
    WPQ_SetFileViewPath(&view, file.dirPath, file.name);
    view.size = file.size;
    view.accessTime = file.fileDate.lastAccessTime;
    view.creationTime = file.fileDate.creationTime;
    view.modificationTime = file.fileDate.modificationTime;
    view.attributes = file.attributes;
    view.owner = file.owner;
    view.category = file.className;
    for (auto* it = m_customRules->GetHead(); it; it = it->GetNext()) {
        uint32_t err = 0;
        // List order is the priority: the first rule set that accepts the file names its category.
        // Items without a name are passed over, since the name is the category text. The value
        // needs no null test because readiness means InitCustomRules found one in each item.
        if (it->GetName() && it->GetValue()->Evaluate(&view, nullptr, 0xFFFFFFFF, &err)) return it->GetName();
    }
    return "Unknown Files";
}

int WPQ_CategoryNamer::GetDaysAgo(uint32_t mode, const char* name, int64_t* days)
{
    if (mode < 10 || mode > 12 || !name || !days) return 0;
    const char* word = kTimeWords[mode - 10];
    size_t length = strlen(word);
    // The time word must belong to the mode, so a "Created" text is refused in mode 11. The space
    // test is within bounds because the whole word has just matched.
    if (strncmp(name, word, length) != 0 || name[length] != ' ') return 0;
    const char* rest = name + length + 1;
    if (strcmp(rest, "in the Future") == 0) {
        *days = -1;
        return 1;
    }
    // "More Than 30 Days Ago" yields 31, which places it behind "30 Days Ago".
    bool older = strncmp(rest, "More Than ", 10) == 0;
    if (older) rest += 10;
    char* end = nullptr;
    long long value = strtoll(rest, &end, 10);
    // Rejects a text without digits, a negative number and anything other than the exact ending
    // after the number.
    if (end == rest || value < 0 || strcmp(end, " Days Ago") != 0) return 0;
    *days = older ? value + 1 : value;
    return 1;
}

int WPQ_CategoryNamer::GetScaleOrder(uint32_t mode, const char* name, int64_t* order)
{
    if (!name || !order) return 0;
    // Returns the text behind the word and its space, or null if the name does not start that way.
    auto after = [name](const char* word) -> const char* {
        size_t n = strlen(word);
        return strncmp(name, word, n) == 0 && name[n] == ' ' ? name + n + 1 : nullptr;
    };
    switch (mode) {
    case 2:
        for (size_t i = 0; i < sizeof kSizes / sizeof kSizes[0]; ++i)
            if (strcmp(name, kSizes[i].text) == 0) return *order = int64_t(i), 1;
        return 0;
    case 4:
    case 5:
    case 6: {
        const char* rest = after(kTimeWords[mode - 4]);
        if (!rest) return 0;
        // Future times get -1 and so sort ahead of "Today", which has index 0.
        if (strcmp(rest, "in the Future") == 0) return *order = -1, 1;
        for (size_t i = 0; i < sizeof kAges / sizeof kAges[0]; ++i)
            if (strcmp(rest, kAges[i].text) == 0) return *order = int64_t(i), 1;
        return 0;
    }
    case 7:
    case 8:
    case 9: {
        const char* rest = after(kTimeWords[mode - 7]);
        // Expects the form "Mar-2024", eight characters with the dash in fourth place. Counting in
        // months makes the order run across years: Mar-2024 is 2024 * 12 + 2 = 24290, Dec-2024 is
        // 24299 and Jan-2025 is 24300.
        if (!rest || strlen(rest) != 8 || rest[3] != '-') return 0;
        for (int m = 0; m < 12; ++m)
            if (strncmp(rest, kMonths[m], 3) == 0) return *order = int64_t(atoi(rest + 4)) * 12 + m, 1;
        return 0;
    }
    case 10:
    case 11:
    case 12: return GetDaysAgo(mode, name, order);
    case 17:
    case 18:
    case 19: {
        const char* rest = after(kTimeWords[mode - 17]);
        if (!rest) return 0;
        // "Before 1990" lies before 1990, "After 2030" after 2030.
        if (strncmp(rest, "Before ", 7) == 0) return *order = int64_t(atoi(rest + 7)) * 2 - 1, 1;
        if (strncmp(rest, "After ", 6) == 0) return *order = int64_t(atoi(rest + 6)) * 2 + 1, 1;
        // Without this test atoi would turn any other text into year 0. The cast keeps characters
        // above 127 in the range isdigit accepts.
        if (!isdigit(static_cast<unsigned char>(*rest))) return 0;
        return *order = int64_t(atoi(rest)) * 2, 1;
    }
    case 21:
    case 22:
    case 23: {
        const char* rest = after(kTimeWords[mode - 21]);
        if (!rest || strncmp(rest, "At ", 3) != 0) return 0;
        // atoi stops at the colon, so "At 07:00 - 07:59" gives 7.
        return *order = atoi(rest + 3), 1;
    }
    default: return 0;
    }
}

void WPQ_CategoryNamer::SortByScale(uint32_t mode, tagZRK_CLS_CATEGORY** array, uint32_t count)
{
    // Texts off the scale have no usable order value and go to the end, sorted by name; equal
    // positions are settled by name too. A null name counts as off the scale and compares as an
    // empty text.
    std::stable_sort(array, array + count, [mode](const tagZRK_CLS_CATEGORY* a, const tagZRK_CLS_CATEGORY* b) {
        int64_t oa = 0, ob = 0;
        int ka = GetScaleOrder(mode, a->name, &oa), kb = GetScaleOrder(mode, b->name, &ob);
        if (ka != kb) return ka > kb; // texts on the scale first
        if (ka && oa != ob) return oa < ob;
        return strcmp(a->name ? a->name : "", b->name ? b->name : "") < 0;
    });
}

// Returns how many rows of names were filled. The caller must provide kMaxCategoriesPerFile rows,
// as mode 15 can use that many; the other modes fill at most the first.
uint32_t WPQ_CategoryNamer::BuildCategories(uint32_t mode, const WPQ_CategoryFile& file, uint64_t now,
                                            char names[][kNameSize]) const
{
    const size_t n = 260;
    switch (mode) {
    case 0: WPQ_ResultsBuilder::ExtensionKey(file.name, names[0], n); return 1;
    case 2:
        for (const SizeClass& s : kSizes)
            if (file.size <= s.upTo) {
                ZRK_StrnCpy(names[0], s.text, n);
                return 1;
            }
        return 0;
    case 3: ZRK_StrnCpy(names[0], file.owner && *file.owner ? file.owner : "Unknown", n); return 1;
    case 4:
    case 5:
    case 6: {
        int64_t days = AgeInDays(TimeOf(mode - 4, file.fileDate), now);
        // Must come before the table search, where -1 would satisfy the first limit and be called
        // "Today".
        if (days < 0) {
            ZRK_Format(names[0], n, "%s in the Future", kTimeWords[mode - 4]);
            return 1;
        }
        for (const AgeClass& a : kAges)
            if (days <= a.upTo) {
                ZRK_Format(names[0], n, "%s %s", kTimeWords[mode - 4], a.text);
                return 1;
            }
        return 0;
    }
    case 7:
    case 8:
    case 9: {
        WPQ_LocalDate d = WPQ_GetLocalDate(TimeOf(mode - 7, file.fileDate));
        // Maps months 1 to 12 onto indexes 0 to 11: 1 gives 12 % 12 = 0 and 12 gives 23 % 12 = 11.
        // A month of 0 would give 11 and still stay inside the table.
        ZRK_Format(names[0], n, "%s %s-%04d", kTimeWords[mode - 7], kMonths[(d.month + 11) % 12], d.year);
        return 1;
    }
    case 10:
    case 11:
    case 12: {
        int64_t days = AgeInDays(TimeOf(mode - 10, file.fileDate), now);
        const char* word = kTimeWords[mode - 10];
        // A history limit of 0 means no limit. With 30, day 30 still has its own category and day
        // 31 onwards share "More Than 30 Days Ago".
        if (days < 0)
            ZRK_Format(names[0], n, "%s in the Future", word);
        else if (m_historyDays && days > int64_t(m_historyDays))
            ZRK_Format(names[0], n, "%s More Than %u Days Ago", word, m_historyDays);
        else
            ZRK_Format(names[0], n, "%s %lld Days Ago", word, (long long)days);
        return 1;
    }
    case 13: ZRK_StrnCpy(names[0], CustomCategory(file), n); return 1;
    case 15: {
        uint32_t count = 0;
        // Shifting the top bit out leaves 0, which ends the loop after 32 bits. Each named
        // attribute adds a category, so a file with none of them returns 0 and belongs to no
        // category.
        for (uint32_t bit = 1; bit && count < kMaxCategoriesPerFile; bit <<= 1)
            if ((file.attributes & bit & WPQ_ATTR_CATEGORIES) && WPQ_GetFileAttributeName(bit))
                ZRK_StrnCpy(names[count++], WPQ_GetFileAttributeName(bit), n);
        return count;
    }
    case 16: TopDirectory(file.dirPath, file.root, names[0], n); return 1;
    case 17:
    case 18:
    case 19: {
        WPQ_LocalDate d = WPQ_GetLocalDate(TimeOf(mode - 17, file.fileDate));
        const char* word = kTimeWords[mode - 17];
        // A limit of 0 is switched off, and the limit years themselves keep their own category:
        // with a minimum of 1990, 1989 becomes "Before 1990" and 1990 stays "1990".
        if (m_minYear && uint32_t(d.year) < m_minYear)
            ZRK_Format(names[0], n, "%s Before %u", word, m_minYear);
        else if (m_maxYear && uint32_t(d.year) > m_maxYear)
            ZRK_Format(names[0], n, "%s After %u", word, m_maxYear);
        else
            ZRK_Format(names[0], n, "%s %04d", word, d.year);
        return 1;
    }
    case 21:
    case 22:
    case 23: {
        // Whole hours only: second 27000 of the day is 7.5 hours and lands in "At 07:00 - 07:59".
        uint32_t hour = WPQ_LocalSecondOfDay(TimeOf(mode - 21, file.fileDate)) / 3600;
        ZRK_Format(names[0], n, "%s At %02u:00 - %02u:59", kTimeWords[mode - 21], hour, hour);
        return 1;
    }
    default: {
        // Mode 14 prefers the group and falls back to the class; the remaining modes start with
        // the class. A file with neither is named by its extension, so it still gets a category.
        const char* text = mode == 14 ? file.groupName : file.className;
        if (!text || !*text) text = file.className;
        if (!text || !*text) {
            WPQ_ResultsBuilder::ExtensionKey(file.name, names[0], n);
            return 1;
        }
        ZRK_StrnCpy(names[0], text, n);
        return 1;
    }
    }
}
