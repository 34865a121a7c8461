#pragma once
// Owner rule (21): the owner name of the file (the view's owner, else the
// name of its uid) against the user name in Value, without regard to ASCII
// case; the text operators.
#include "rules/WPQ_TextMatch.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleUser : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleUser();
    // Stores the name with a to z raised to upper case; null or empty leaves
    // the rule without a name. 0 when the name does not fit (reported).
    int SetUserName(const char* name);
    const char* GetUserName() const { return m_value; }
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    uint32_t GetCost() const override { return 1; }

  protected:
    int Compile(char* error, size_t size) override;
    void DropCompiled() override { m_match.Reset(); }
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_OWNER; }

  private:
    WPQ_TextMatch m_match;
};
