#pragma once
// Age rules (8 last access, 9 creation, 10 modification): how many local
// calendar days ago the file's time lies (0 today, 1 yesterday), against
// Number1 (and Number2 for the ranges) in Units: days, weeks (7 days),
// months (30 days) or years (365 days). Operators Equals to Not Equal and the
// calendar operators Today, This Week (from Monday), This Month, This Year,
// In Future. "Now" is taken when the rule is initialised.
#include "rules/WPQ_TimeWindow.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleAge : public ZRK_SearchRule
{
  public:
    explicit ZRK_SearchRuleAge(uint32_t ruleType) : ZRK_SearchRule(ruleType) {}
    void SetAge(uint32_t op, uint64_t count, uint64_t count2, uint32_t units);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    // Initialises against a given "now" instead of the clock (absolute time).
    int InitAt(uint64_t now);

  protected:
    int Compile(char* error, size_t size) override;
    int FormatValue(char* buffer, size_t size) const override;
    uint32_t GetInfoFlags() const override { return WPQ_RuleFileTimeFlag(m_ruleType); }

  private:
    WPQ_TimeWindow m_window;
    uint64_t m_now = 0; // 0: the clock at Compile
};
