#pragma once
// Content rules: a byte pattern (12) or a text string (13) in the content of
// a regular file; other entries never match. Binary: Value holds the bytes
// in hex ("4D 5A 90", blanks allowed), Number2 the position for Equals and
// Not Equal, and the offset a search starts from for Contains. Text: Value
// holds the text; ZRK_RULE_FLAG_IGNORE_CASE folds ASCII letters.
// Operators: Equals (at the position; for text the whole content), Not
// Equal, Begins With, Not Begin With, Contains, Not Contain, Ends With, Not
// End With, and for text also Empty and Not Empty (of the whole content).
// A file that cannot be read gives no outcome (an error), never a match.
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleContent : public ZRK_SearchRule
{
  public:
    enum : uint32_t { MAX_PATTERN = 2048 };
    explicit ZRK_SearchRuleContent(uint32_t ruleType) : ZRK_SearchRule(ruleType) {}
    int SetPattern(uint32_t op, const char* value, uint64_t position);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    uint32_t GetCost() const override { return 2; }

    // Parses hex bytes ("4d5a", "4D 5A"); the count, or -1.
    static int ParseHex(const char* text, unsigned char* bytes, size_t size);

  protected:
    int Compile(char* error, size_t size) override;
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_CONTENT | WPQ_FILE_INFO_ATTRIBUTES; }

  private:
    int Test(const WPQ_FileView& file, WPQ_MatchState& state) const;

    unsigned char m_pattern[MAX_PATTERN] = {};
    size_t m_length = 0;
    bool m_fold = false;
};
