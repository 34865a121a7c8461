#include "analysis/ZRK_CatList.h"

#include <new>

int ZRK_CatList::AddCategory(const char* name, uint32_t files, uint64_t space)
{
    auto* info = new (std::nothrow) tagZRK_CAT_INFO{};
    if (!info) return 0;
    ZRK_StrnCpy(info->name, name, sizeof info->name);
    info->files = files;
    info->space = space;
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
    return Clear();
}
