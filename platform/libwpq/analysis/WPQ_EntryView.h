#pragma once
// The view the search rules evaluate (WPQ_FileView), filled from a report's
// file entry: the one place where the readers of reports (filter, finder,
// top-files list) turn an entry into what the rules see.
#include "report/WPQ_FileRecords.h"
#include "rules/WPQ_FileView.h"

// Fills the view's folder (dirPath as the report keeps it), name, size (also
// as the size on disk, which a report does not keep), the three times and the
// attributes. Owner and category stay as they are: the caller knows the
// report's users and the entry's class.
void WPQ_SetFileViewEntry(WPQ_FileView* view, const tagWPQ_FILE_EX* entry, const char* dirPath);
