#pragma once
// A sink that appends to a configuration tree: each call is the
// ZRK_ConfigObj call that makes the same child, with no duplicate-name check.
// With a null root every call fails.
#include "ZRK_ConfigSink.h"

#include <vector>

class ZRK_ConfigTreeSink : public ZRK_ConfigSink
{
  public:
    explicit ZRK_ConfigTreeSink(ZRK_ConfigObj* root);

    using ZRK_ConfigSink::AddField;
    int BeginObject(const char* name) override;
    int EndObject() override;
    int AddField(const char* name, const char* text) override;
    int AddFieldData(const char* name, const char* data, uint32_t length) override;
    int AddField(const char* name, int value) override;
    int AddField(const char* name, uint32_t value) override;
    int AddField(const char* name, uint64_t value) override;
    int AddField(const char* name, double value) override;
    int AddObjectCopy(const char* name, const ZRK_ConfigObj& source) override;

  private:
    // The open objects, the root first; empty for a null root.
    std::vector<ZRK_ConfigObj*> m_open;
};
