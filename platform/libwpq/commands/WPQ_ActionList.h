#pragma once
// The actions of a command (a search command's, a size command's threshold
// actions): a list that owns its actions, item id = action id. Copies are
// deep (ZRK_CopyValues); a copy that could not copy every action has its
// valid flag at 0. No lock.
//
// T is the action class: copyable, with SetActionId(uint32_t).
#include "ZRK_List.h"
#include "ZRK_OwnedValues.h"

#include <cstdint>
#include <new>

template <class T> class WPQ_ActionList : public ZRK_List<T*>
{
  public:
    WPQ_ActionList() = default;
    WPQ_ActionList(const WPQ_ActionList& other) : ZRK_List<T*>()
    {
        if (!ZRK_CopyValues(other, *this)) this->m_valid = 0;
    }
    WPQ_ActionList& operator=(const WPQ_ActionList& other)
    {
        if (this == &other) return *this;
        ClearAll();
        if (!ZRK_CopyValues(other, *this)) this->m_valid = 0;
        return *this;
    }
    ~WPQ_ActionList() override { ClearAll(); }

    // The action of the first item with that item id; 0 when none (action untouched).
    int GetAction(uint32_t id, T** action) const { return this->GetItem(id, action); }
    // Appends a copy of action under the next item id, which also becomes the
    // copy's action id; added (when not null) receives the copy.
    int AddAction(const T& action, T** added)
    {
        T* copy = new (std::nothrow) T(action);
        uint32_t id = 0;
        if (!copy || !this->AddItemToTail(copy, &id)) {
            delete copy;
            return 0;
        }
        copy->SetActionId(id);
        if (added) *added = copy;
        return 1;
    }
    void ClearAll() { ZRK_DeleteValues(*this); }
};
