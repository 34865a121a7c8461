#pragma once
// One worker of a ZRK_ClsProc run: takes the run's files one by one until
// none is left, the run stops or its own stop event is set.
#include "ZRK_ThreadObj.h"

class ZRK_ClsProc;

class ZRK_ClsProcW : public ZRK_ThreadObj
{
  public:
    explicit ZRK_ClsProcW(ZRK_ClsProc* owner) : m_owner(owner) {}
    ~ZRK_ClsProcW() override { Unlock("ZRK_ClsProcW::~ZRK_ClsProcW"); }
    uint32_t ThreadFunc() override;

  private:
    ZRK_ClsProc* m_owner; // borrowed; outlives the worker
};
