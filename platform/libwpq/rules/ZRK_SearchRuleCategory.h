#pragma once
// Category rule (14): the category that a classification plug-in gave the
// file (the view's category; none is the empty text) against Value with the
// text operators. Value2 names the plug-in whose categories Value is one of.
#include "rules/WPQ_TextMatch.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleCategory : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleCategory() : ZRK_SearchRule(ZRK_RULE_CATEGORY) {}
    int SetCategory(const char* plugin, const char* category) { return SetValue2(plugin) && SetValue(category); }
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

  protected:
    int Compile(char* error, size_t size) override;
    void DropCompiled() override { m_match.Reset(); }
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_CATEGORY; }

  private:
    WPQ_TextMatch m_match;
};
