#pragma once
// The user configuration of management programs: the common settings only,
// with nothing to default beyond them and no commands.
#include "config/WPQ_ConfigUser.h"

#include <new>

class WPQ_MgmConfigUser : public WPQ_ConfigUser
{
  public:
    WPQ_MgmConfigUser(WPQ_Config* config, ZRK_ConfigObj* options) : WPQ_ConfigUser(config, options) {}
    int InitDefConfig(WPQ_Config*) override { return 1; }
    int ValidateShortcuts(uint32_t, int) override { return 1; }
    uint32_t GetCommandCount() override { return 0; }
    WPQ_ConfigUser* NewEmpty() const override { return new (std::nothrow) WPQ_MgmConfigUser(m_config, m_options); }
};
