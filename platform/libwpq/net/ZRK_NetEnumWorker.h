#pragma once
// One worker thread of a network enumeration: takes tasks from its manager's
// queue and carries them out with an SMB client of its own, until the
// enumeration has no task left or the worker is stopped.
#include "ZRK_ThreadObj.h"

class ZRK_NetEnumManager;

class ZRK_NetEnumWorker : public ZRK_ThreadObj
{
  public:
    explicit ZRK_NetEnumWorker(ZRK_NetEnumManager* manager) : m_manager(manager) {}
    ~ZRK_NetEnumWorker() override { Unlock("ZRK_NetEnumWorker"); }
    uint32_t ThreadFunc() override;

  private:
    ZRK_NetEnumManager* m_manager;
};
