/*
 * Defines the constant table that ties each summary section's flag bit to its display name and to
 * a mark for the sections that look at the last days.
 */
#include "writers/WPQ_SummarySections.h"

// An entry's place can't be worked out from its bit, because the flags skip 0x8: the entry at
// index 3 has flag 0x10. Look entries up by flag. The 17 is repeated in the header's declaration;
// with fewer initializers than that, the language fills the rest with flag 0 and a null name.
const tagWPQ_SUMMARY_SECTION WPQ_SUMMARY_SECTIONS[17] = {
    {ZRK_SUMMARY_EXT_SPACE, "Disk Space Usage Per Extension", 0},
    {ZRK_SUMMARY_EXT_FILES, "Number Of Files Per Extension", 0},
    {ZRK_SUMMARY_CATEGORY_CHART, "Chart Of The File Categories", 0},
    {ZRK_SUMMARY_CREATED_YEAR_SPACE, "Disk Space Usage Per Creation Year", 0},
    {ZRK_SUMMARY_CREATED_YEAR_FILES, "Number Of Files Per Creation Year", 0},
    {ZRK_SUMMARY_MODIFIED_YEAR_SPACE, "Disk Space Usage Per Modification Year", 0},
    {ZRK_SUMMARY_MODIFIED_YEAR_FILES, "Number Of Files Per Modification Year", 0},
    {ZRK_SUMMARY_ACCESSED_YEAR_SPACE, "Disk Space Usage Per Last Access Year", 0},
    {ZRK_SUMMARY_ACCESSED_YEAR_FILES, "Number Of Files Per Last Access Year", 0},
    {ZRK_SUMMARY_USER_SPACE, "Disk Space Usage Per User", 0},
    {ZRK_SUMMARY_USER_FILES, "Number Of Files Per User", 0},
    {ZRK_SUMMARY_CREATED_DAYS_SPACE, "Created Disk Space During The Last Days", 1},
    {ZRK_SUMMARY_CREATED_DAYS_FILES, "Number Of Created Files During The Last Days", 1},
    {ZRK_SUMMARY_MODIFIED_DAYS_SPACE, "Modified Disk Space During The Last Days", 1},
    {ZRK_SUMMARY_MODIFIED_DAYS_FILES, "Number Of Modified Files During The Last Days", 1},
    {ZRK_SUMMARY_ACCESSED_DAYS_SPACE, "Accessed Disk Space During The Last Days", 1},
    {ZRK_SUMMARY_ACCESSED_DAYS_FILES, "Number Of Accessed Files During The Last Days", 1},
};
