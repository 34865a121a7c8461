#pragma once
// The sections a summary of classification reports can hold, as bits of its
// section flags: the one list that the summary exporters draw and the
// summary options dialog offers.
#include <cstdint>

enum : uint32_t {
    ZRK_SUMMARY_EXT_SPACE = 0x1,
    ZRK_SUMMARY_EXT_FILES = 0x2,
    ZRK_SUMMARY_CATEGORY_CHART = 0x4,
    ZRK_SUMMARY_CREATED_YEAR_SPACE = 0x10,
    ZRK_SUMMARY_CREATED_YEAR_FILES = 0x20,
    ZRK_SUMMARY_MODIFIED_YEAR_SPACE = 0x40,
    ZRK_SUMMARY_MODIFIED_YEAR_FILES = 0x80,
    ZRK_SUMMARY_ACCESSED_YEAR_SPACE = 0x100,
    ZRK_SUMMARY_ACCESSED_YEAR_FILES = 0x200,
    ZRK_SUMMARY_USER_SPACE = 0x400,
    ZRK_SUMMARY_USER_FILES = 0x800,
    ZRK_SUMMARY_CREATED_DAYS_SPACE = 0x1000,
    ZRK_SUMMARY_CREATED_DAYS_FILES = 0x2000,
    ZRK_SUMMARY_MODIFIED_DAYS_SPACE = 0x4000,
    ZRK_SUMMARY_MODIFIED_DAYS_FILES = 0x8000,
    ZRK_SUMMARY_ACCESSED_DAYS_SPACE = 0x10000,
    ZRK_SUMMARY_ACCESSED_DAYS_FILES = 0x20000,
};

struct tagWPQ_SUMMARY_SECTION {
    uint32_t flag;
    const char* name;
    int usesDays; // the section covers the last N days
};

// Every section in the order the summaries draw them.
extern const tagWPQ_SUMMARY_SECTION WPQ_SUMMARY_SECTIONS[17];
