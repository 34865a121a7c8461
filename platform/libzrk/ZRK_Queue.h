#pragma once
// ZRK_Queue<T>: an unbounded first-in, first-out queue on ZRK_List<T>. Values
// are pushed at the head and popped at the tail, on items without name or id.
//
// Contracts: the queue never owns what its values point to; values still
// queued when it dies are not freed. No lock: one thread at a time (see
// ZRK_DataQueue for the guarded form). Copies are deep, as for ZRK_List.
#include "ZRK_List.h"

template <class T> class ZRK_Queue : public ZRK_List<T>
{
  public:
    ZRK_Queue() : ZRK_List<T>(0) {}

    // 1 once the value is queued; 0 (queue unchanged) when no item can be allocated.
    virtual int PushItem(T value) { return this->AddItemToHead(value); }

    // The oldest value into out; 0 when the queue is empty (out not written).
    virtual int PopItem(T* out)
    {
        if (!out || !this->GetTailItem(out)) return 0;
        return this->DeleteTailItem();
    }
};
