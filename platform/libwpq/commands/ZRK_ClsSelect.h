#pragma once
// The selection record of a results tree: which groups, classes or files of
// a report a file action works on.
//
// Mode 1: the file list holds the list items of selected files (their values
// are entries of the report), the class list the class that holds them and
// the group list that class's group. Mode 2: the class list holds selected
// classes, the group list the group that holds them. Mode 3: the group list
// holds selected groups (with all their sub-groups). -1: not set.
//
// Ownership: the record owns its list items only; the groups, classes and
// file items they point to belong to the report, which must outlive the
// record and every action that reads it. Copies are deep (their own items
// pointing at the same report objects).
#include "ZRK_List.h"
#include "ZRK_ListItem.h"
#include "report/WPQ_FileRecords.h"
#include "report/ZRK_ClsResultsClass.h"
#include "report/ZRK_ClsResultsGroup.h"

#include <cstdint>

enum : int {
    ZRK_SELECT_NONE = -1,
    ZRK_SELECT_FILES = 1,
    ZRK_SELECT_CLASSES = 2,
    ZRK_SELECT_GROUPS = 3,
};

struct tagZRK_CLS_SELECT {
    int selectMode = ZRK_SELECT_NONE;
    uint32_t fileCount = 0;
    int filter = 0; // the filter flag of the view: only entries that pass the filter count
    uint64_t totalSize = 0;
    ZRK_List<ZRK_ClsResultsGroup*> groups;
    ZRK_List<ZRK_ClsResultsClass*> classes;
    ZRK_List<ZRK_ListItem<tagWPQ_FILE_EX*>*> files;
};
