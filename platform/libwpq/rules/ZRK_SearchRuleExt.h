#pragma once
// Extension rule (6): the file's extension (after the last '.', none for a
// name whose only dot leads it) is one of up to 8 extensions. Equals admits a
// file whose extension is listed, Not Equal one whose is not; an empty list
// stands for files without an extension. Letters compare without case.
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleExt : public ZRK_SearchRule
{
  public:
    enum : uint32_t { MAX_EXTENSIONS = 8 };
    ZRK_SearchRuleExt();

    // Stores the extensions upper-cased (ASCII a to z), separated by blanks,
    // ',' or ';'; a leading "*." or "." of each is dropped. More than 8, or a
    // text that does not fit, is refused and reported.
    int SetExtData(const char* text);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;

  protected:
    int Compile(char* error, size_t size) override;
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_NAME; }

  private:
    char m_exts[MAX_EXTENSIONS][ZRK_NAME_SIZE] = {};
    uint32_t m_extLengths[MAX_EXTENSIONS] = {};
    uint32_t m_extCount = 0;
};
