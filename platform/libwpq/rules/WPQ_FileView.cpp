/*
 * Points a view at the caller's texts, without copying, and measures them; null becomes "" so
 * strlen stays defined.
 */
#include "rules/WPQ_FileView.h"

#include <cstring>

void WPQ_SetFileViewPath(WPQ_FileView* view, const char* dirPath, const char* name)
{
    if (!view) return;
    view->dirPath = dirPath ? dirPath : "";
    view->dirPathLength = static_cast<uint32_t>(strlen(view->dirPath));
    view->name = name ? name : "";
    view->nameLength = static_cast<uint32_t>(strlen(view->name));
}
