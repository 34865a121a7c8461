#pragma once
// Attributes rule (11): the file's attribute bits (WPQ_FileAttributes.h)
// against the mask in Number1. Contains (the default) admits a file with any
// of the bits, Not Contain one with none, Equals one with all of them, Not
// Equal one that lacks at least one.
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleAttr : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleAttr();
    void SetAttributes(uint32_t mask) { SetNumber1(mask); }
    uint32_t GetAttributes() const { return static_cast<uint32_t>(m_number1); }
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

  protected:
    int Compile(char* error, size_t size) override;
    int FormatValue(char* buffer, size_t size) const override;
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_ATTRIBUTES | WPQ_FILE_INFO_NAME; }
};
