#pragma once
// The names of the classification modes as the disk-space analysis shows
// them: 0 "File Extension" ... 12 "Last Access Days", 13 "Custom Rules", 15
// "File Attribute", 17 to 19 the years, 21 to 23 the hours; "Category" for
// every other mode. ZRK_SizeReporter knows modes 0 to 12 only.
#include <cstdint>

const char* ZRK_GetSizeModeDescription(uint32_t mode);
