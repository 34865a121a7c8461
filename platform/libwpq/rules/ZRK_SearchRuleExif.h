#pragma once
// Image tag rule (18): the text of one EXIF tag of an image file against
// Value with the text operators. The tag is named in Value2 ("Model",
// "DateTimeOriginal") or, when Value2 is empty, given by number in Number1.
// A file without EXIF data never matches; a missing tag reads as the empty
// text (so Empty admits images that lack it).
#include "rules/WPQ_TextMatch.h"
#include "rules/ZRK_SearchRule.h"

class ZRK_SearchRuleExif : public ZRK_SearchRule
{
  public:
    ZRK_SearchRuleExif() : ZRK_SearchRule(ZRK_RULE_EXIF_TAG) {}
    int SetTag(const char* tagName, uint32_t op, const char* value);
    int Match(const WPQ_FileView& file, WPQ_MatchState& state) const override;
    uint32_t GetCost() const override { return 2; }

  protected:
    int Compile(char* error, size_t size) override;
    void DropCompiled() override { m_match.Reset(); }
    int FormatValue(char* buffer, size_t size) const override;
    uint32_t GetInfoFlags() const override { return WPQ_FILE_INFO_CONTENT | WPQ_FILE_INFO_ATTRIBUTES; }

  private:
    WPQ_TextMatch m_match;
    uint32_t m_tag = 0;
};
