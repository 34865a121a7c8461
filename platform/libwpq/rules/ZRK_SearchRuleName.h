#pragma once
// Rules on the names of a file: the entry's name (1), its directory path (2),
// the full name (3), the directory's own name (4), the name without its
// extension (5), the directory the entry lies in or below (24) and any one
// component of the path (25). Value: the text (Value, and Value2 for the
// ranges); the text operators; ZRK_RULE_FLAG_IGNORE_CASE folds ASCII letters.
//
// Directory (24) with Begins With matches whole components: "/data/a"
// admits "/data/a" and "/data/a/b", never "/data/ab". Path component (25)
// with a negated operator admits a file when no component has the text.
#include "rules/WPQ_TextMatch.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleName : public ZRK_SearchRule
{
  public:
    explicit ZRK_SearchRuleName(uint32_t ruleType);
    ZRK_SearchRuleName(const ZRK_SearchRuleName& other) : ZRK_SearchRule(other) {}
    ZRK_SearchRuleName& operator=(const ZRK_SearchRuleName& other)
    {
        ZRK_SearchRule::operator=(other);
        return *this;
    }

    // Sets the name text; the path component rule keeps it upper-cased
    // except for a regular expression, whose case is meaningful.
    int SetName(const char* text);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    int IsForDirsOnly() override;

  protected:
    int Compile(char* error, size_t size) override;
    void DropCompiled() override { m_match.Reset(); }
    uint32_t GetInfoFlags() const override;

  private:
    int MatchComponents(const WPQ_FileView& file) const;

    WPQ_TextMatch m_match;
    bool m_negate = false; // the compiled operator is the positive twin of a negated one
    bool m_wholeComponent = false;
    size_t m_prefixLength = 0;
};
