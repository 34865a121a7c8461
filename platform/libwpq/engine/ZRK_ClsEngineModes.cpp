/*
 * Maps a classification mode number to its display name and to the chart that suits it; both
 * functions are pure lookups without state.
 */
#include "engine/ZRK_ClsEngineModes.h"

const char* ZRK_GetClsModeDescription(uint32_t mode)
{
    // The position is the mode number, so the "Category" fillers at 13, 14 and 20 must stay or
    // later names shift.
    static const char* const names[] = {
        "File Extension",    "Category",          "File Size",         "File Owner",        "Creation Time",
        "Modification Time", "Last Access Time",  "Creation Date",     "Modification Date", "Last Access Date",
        "Creation Days",     "Modification Days", "Last Access Days",  "Category",          "Category",
        "File Attribute",    "Directory",         "Creation Year",     "Modification Year", "Last Access Year",
        "Category",          "Creation Hour",     "Modification Hour", "Last Access Hour",
    };
    return mode < sizeof names / sizeof names[0] ? names[mode] : "Category";
}

int WPQ_GetClsModeChartType(uint32_t mode)
{
    // The ranges skip 13 to 16 and 20, which get the pie.
    return mode == ZRK_CLS_MODE_SIZE || (mode >= 4 && mode <= 12) || (mode >= 17 && mode <= 19) ||
                   (mode >= 21 && mode <= 23)
               ? 1
               : 0;
}
