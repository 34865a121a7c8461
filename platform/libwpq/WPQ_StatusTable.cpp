/*
 * Fills the text cells of a status dialog from a caller's row array. Name and value buffers must
 * hold WPQ_STATUS_TEXT_SIZE bytes; either may be null, and an index beyond the table yields "NA".
 */
#include "WPQ_StatusTable.h"

#include "ZRK_String.h"

int WPQ_SetStatusNA(char* value)
{
    if (value) ZRK_StrnCpy(value, "NA", WPQ_STATUS_TEXT_SIZE);
    return 0;
}

int WPQ_GetStatusInfo(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index, char* name, char* value)
{
    if (index >= count) {
        WPQ_SetStatusNA(name);
        return WPQ_SetStatusNA(value);
    }
    if (name) ZRK_StrnCpy(name, rows[index].label, WPQ_STATUS_TEXT_SIZE);
    if (value) ZRK_StrnCpy(value, "0", WPQ_STATUS_TEXT_SIZE);
    return 1;
}

const char* WPQ_GetStatusIcon(const tagWPQ_STATUS_ROW* rows, uint32_t count, uint32_t index)
{
    return index < count ? rows[index].icon : "ask_16px.png";
}
