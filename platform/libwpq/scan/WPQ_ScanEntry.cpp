/*
 * Fills the rules' file view from a scan record and its directory, copying values and pointers but
 * no text.
 */
#include "scan/WPQ_ScanEntry.h"

#include <cstring>

void WPQ_ViewOfEntry(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, WPQ_FileView* view)
{
    view->name = entry.name;
    view->nameLength = entry.nameLength;
    // Only the root's path ends in a slash; as "" it has none, like other folders, and its length
    // becomes 0.
    view->dirPath = dir.pathLength == 1 && dir.path[0] == '/' ? "" : dir.path;
    view->dirPathLength = uint32_t(strlen(view->dirPath));
    view->dirFd = dir.fd;
    view->size = entry.size;
    view->allocated = entry.allocated;
    view->accessTime = entry.fileDate.lastAccessTime;
    view->creationTime = entry.fileDate.creationTime;
    view->modificationTime = entry.fileDate.modificationTime;
    view->attributes = entry.attributes;
    view->uid = entry.uid;
}
