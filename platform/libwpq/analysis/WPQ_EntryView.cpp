/*
 * Copies one report file entry into the view that the search rules read, leaving the view
 * untouched when either pointer is null.
 */
#include "analysis/WPQ_EntryView.h"

void WPQ_SetFileViewEntry(WPQ_FileView* view, const tagWPQ_FILE_EX* entry, const char* dirPath)
{
    if (!view || !entry) return;
    WPQ_SetFileViewPath(view, dirPath, entry->fileName);
    view->size = entry->size;
    view->allocated = entry->size;
    view->accessTime = entry->fileDate.lastAccessTime;
    view->creationTime = entry->fileDate.creationTime;
    view->modificationTime = entry->fileDate.modificationTime;
    view->attributes = entry->attributes;
}
