/*
 * Appends, frees and prints category records; the list's items hold pointers, so the records are
 * allocated and deleted here.
 */
#include "analysis/ZRK_CatList.h"

#include "ZRK_Format.h"
#include "base/WPQ_Escape.h"

#include <cstdio>
#include <new>
#include <string>

int ZRK_CatList::AddCategory(const char* name, uint32_t files, uint64_t space)
{
    auto* info = new (std::nothrow) tagZRK_CAT_INFO{};
    if (!info) return 0;
    ZRK_StrnCpy(info->name, name, sizeof info->name);
    info->files = files;
    info->space = space;
    // An empty category name gives an item without a name. When the item cannot be added, the list
    // does not hold the record, so it is deleted here.
    if (!AddItemToTail(info, info->name[0] ? info->name : nullptr)) {
        delete info;
        return 0;
    }
    return 1;
}

int ZRK_CatList::ClearAll()
{
    for (auto* item = GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    // Clear drops the items but not the records they point to, so these have to be deleted first.
    return Clear();
}

int ZRK_CatList::Show() const
{
    printf("%-48s %14s %14s\n", "Name", "File Count", "Disk Space");
    printf("%-48s %14s %14s\n", std::string(48, '-').c_str(), std::string(14, '-').c_str(),
           std::string(14, '-').c_str());
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        const tagZRK_CAT_INFO* info = item->GetValue();
        char files[ZRK_NAME_SIZE], space[ZRK_NAME_SIZE];
        ZRK_FormatCount(info->files, files, sizeof files);
        ZRK_FormatSize(info->space, space, sizeof space);
        printf("%-48s %14s %14s\n", WPQ_Escape::Printable(info->name).c_str(), files, space);
    }
    fflush(stdout);
    return 1;
}
