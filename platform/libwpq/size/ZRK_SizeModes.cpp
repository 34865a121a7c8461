/*
 * Turns a classification mode number into its display name.
 */
#include "size/ZRK_SizeModes.h"

const char* ZRK_GetSizeModeDescription(uint32_t mode)
{
    static const char* const names[] = {
        "File Extension",    "File Type",         "File Size",         "File Owner",        "Creation Time",
        "Modification Time", "Last Access Time",  "Creation Date",     "Modification Date", "Last Access Date",
        "Creation Days",     "Modification Days", "Last Access Days",  "Custom Rules",      "Category",
        "File Attribute",    "Category",          "Creation Year",     "Modification Year", "Last Access Year",
        "Category",          "Creation Hour",     "Modification Hour", "Last Access Hour",
    };
    // The mode is the index, so the order of the table matters: 3 gives "File Owner", 13 "Custom
    // Rules", 23 "Last Access Hour", and 24 or more falls back to "Category".
    return mode < sizeof names / sizeof names[0] ? names[mode] : "Category";
}
