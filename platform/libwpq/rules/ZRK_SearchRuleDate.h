#pragma once
// Date rules (15 last access, 16 creation, 17 modification): the local date
// of the file's time against the date text Value (and Value2 for the
// ranges), "YYYY/MM/DD" where DD 00 stands for the whole month and MM 00 for
// the whole year ("2019/03/00" is March 2019). Equals admits a time inside
// that day, month or year, Less Than one before it, Greater Than one after
// it; the ranges include both ends. The calendar operators as for the age
// rules.
#include "rules/WPQ_TimeWindow.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleDate : public ZRK_SearchRule
{
  public:
    explicit ZRK_SearchRuleDate(uint32_t ruleType) : ZRK_SearchRule(ruleType) {}
    int SetDate(uint32_t op, const char* date, const char* date2);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

    // Parses "YYYY/MM/DD" (or with '-') into the local period it names.
    static int ParseDate(const char* text, uint64_t* start, uint64_t* end);

  protected:
    int Compile(char* error, size_t size) override;
    uint32_t GetInfoFlags() const override { return WPQ_RuleFileTimeFlag(m_ruleType); }

  private:
    WPQ_TimeWindow m_window;
};
