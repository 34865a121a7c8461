#pragma once
// Names of the classification modes, one table for the classifier and the
// category views (the reporter's shorter table is ZRK_ClsReporter's).
#include <cstdint>

enum : uint32_t {
    ZRK_CLS_MODE_EXTENSION = 0,
    ZRK_CLS_MODE_CATEGORY = 1,
    ZRK_CLS_MODE_SIZE = 2,
    ZRK_CLS_MODE_OWNER = 3,
    ZRK_CLS_MODE_ATTRIBUTE = 15,
    ZRK_CLS_MODE_DIRECTORY = 16,
};

// "File Extension", "Category", ..., "Last Access Hour"; "Category" for 13,
// 14, 20 and every mode from 24 up.
const char* ZRK_GetClsModeDescription(uint32_t mode);

// The chart that shows a mode's categories best: 1 (bars) for the modes whose
// categories form a scale (file size, ages, dates, days, years and hours),
// 0 (pie) for the others.
int WPQ_GetClsModeChartType(uint32_t mode);
