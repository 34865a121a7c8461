#pragma once
// Size rule (7): the file's size (or, with ZRK_RULE_FLAG_SIZE_ON_DISK, its
// allocated size) against Number1 (and Number2 for the ranges) in Units
// (bytes, KB, MB, GB, TB of 1024). Operators: Equals to Not Equal, Empty
// (size 0) and Not Empty.
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleSize : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleSize();

    // Sets operator, bounds and unit at once.
    void SetSize(uint32_t op, uint64_t value, uint64_t value2, uint32_t units);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

    // The numeric operators shared by the number rules: 1 when value
    // satisfies op against a (and b for the ranges, both inclusive).
    static int CompareNumber(uint32_t op, uint64_t value, uint64_t a, uint64_t b);
    static int IsNumberOperator(uint32_t op);

  protected:
    int Compile(char* error, size_t size) override;
    int FormatValue(char* buffer, size_t size) const override;
    uint32_t GetInfoFlags() const override;

  private:
    uint64_t m_low = 0;
    uint64_t m_high = 0;
};
