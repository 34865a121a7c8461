#pragma once
// A list of a dialog that keeps the dialog it belongs to: the lists whose
// rows and right click belong to one dialog class (tasks, reports, servers,
// commands, jobs) hold their owner here, typed, instead of each its own
// copy of the member. The menu function is the list's as ZRK_ClsListView
// takes it (null: no context menu); the list never outlives its owner.
#include "session/ZRK_ClsListView.h"

template <class Owner> class ZRK_OwnedListView : public ZRK_ClsListView
{
  public:
    ZRK_OwnedListView(Owner* owner, MenuFunction menu) : ZRK_ClsListView(owner, std::move(menu)), m_owner(owner) {}

    Owner* GetOwner() const { return m_owner; }

  private:
    Owner* m_owner;
};
