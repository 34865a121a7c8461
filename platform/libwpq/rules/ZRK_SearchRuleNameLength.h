#pragma once
// Name length rule (26): the length of the entry's name in bytes against
// Number1 (and Number2), with the numeric operators.
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleNameLength : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleNameLength() : ZRK_SearchRule(ZRK_RULE_NAME_LENGTH) {}
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

  protected:
    int Compile(char* error, size_t size) override;
    int FormatValue(char* buffer, size_t size) const override;
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_NAME; }
};
