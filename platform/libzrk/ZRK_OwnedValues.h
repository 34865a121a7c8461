#pragma once
// Lists whose values point to objects that the list's holder made with new
// and owns (a ZRK_List never deletes its values): the one way to free those
// objects and the one way to give such a list copies of another's.
//
// No lock: the holder guards its lists.
#include "ZRK_List.h"

#include <new>
#include <type_traits>

// Deletes every value of list and empties it (its ids start again at the base id).
template <class T> void ZRK_DeleteValues(ZRK_List<T*>& list)
{
    for (auto* item = list.GetHead(); item; item = item->GetNext())
        delete item->GetValue();
    list.Clear();
}

// Appends to `to` a copy (new T(*value)) of every value of `from`, in order,
// then gives `to` the next id of `from`. adopt(copy) or adopt(copy,
// sourceItem) links one copy and owns it from then on: it returns 0 when it
// could not link it (and has deleted it). A value that is null or cannot be copied ends the copy
// with 0; what was appended until then stays (callers clear or mark invalid).
template <class T, class Adopt> int ZRK_CopyValues(const ZRK_List<T*>& from, ZRK_List<T*>& to, Adopt adopt)
{
    for (auto* item = from.GetHead(); item; item = item->GetNext()) {
        T* copy = item->GetValue() ? new (std::nothrow) T(*item->GetValue()) : nullptr;
        if (!copy) return 0;
        if constexpr (std::is_invocable_v<Adopt, T*>) {
            if (!adopt(copy)) return 0;
        } else if (!adopt(copy, *item)) {
            return 0;
        }
    }
    to.SetNextItemId(from.GetNextItemId());
    return 1;
}

// The same, each copy under the name and id of its source item.
template <class T> int ZRK_CopyValues(const ZRK_List<T*>& from, ZRK_List<T*>& to)
{
    return ZRK_CopyValues(from, to, [&to](T* copy, const ZRK_ListItem<T*>& source) {
        if (to.AddItemToTail(copy, source.GetName(), source.GetId())) return 1;
        delete copy;
        return 0;
    });
}
