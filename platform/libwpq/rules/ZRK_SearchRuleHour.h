#pragma once
// Time-of-day rules (28 last access, 29 creation, 30 modification): the local
// time of day of the file's time against Value (and Value2 for the ranges),
// "HH:MM:SS" ("HH:MM" and "HH" too). Operators Equals to Not Equal; a range
// whose end lies before its start wraps over midnight (22:00:00 - 02:00:00).
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleHour : public ZRK_SearchRule
{
  public:
    explicit ZRK_SearchRuleHour(uint32_t ruleType) : ZRK_SearchRule(ruleType) {}
    int SetTimes(uint32_t op, const char* from, const char* to);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

    // Seconds since midnight of "HH[:MM[:SS]]", or -1.
    static int ParseTimeOfDay(const char* text);

  protected:
    int Compile(char* error, size_t size) override;
    uint32_t GetInfoFlags() const override;

  private:
    uint32_t m_from = 0;
    uint32_t m_to = 0;
};
