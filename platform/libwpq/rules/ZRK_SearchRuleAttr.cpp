/*
 * Admits a file by comparing its attribute bits with a mask that Compile has checked.
 */
#include "rules/ZRK_SearchRuleAttr.h"

#include "base/WPQ_FileAttributes.h"

ZRK_SearchRuleAttr::ZRK_SearchRuleAttr() : ZRK_SearchRule(ZRK_RULE_ATTRIBUTES)
{
    m_operator = ZRK_RULE_OP_CS;
}

int ZRK_SearchRuleAttr::Compile(char* error, size_t size)
{
    uint32_t op = m_operator;
    if (op != ZRK_RULE_OP_CS && op != ZRK_RULE_OP_NC && op != ZRK_RULE_OP_EQ && op != ZRK_RULE_OP_NE) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    // With a zero mask Contains would admit no file and Equals every one, since 0 == 0, so an
    // empty mask is refused.
    if (m_number1 == 0 || (m_number1 & ~static_cast<uint64_t>(WPQ_ATTR_KNOWN))) {
        ZRK_Format(error, size, "Select one or more file attributes");
        return 0;
    }
    return 1;
}

int ZRK_SearchRuleAttr::FormatValue(char* buffer, size_t size) const
{
    return WPQ_BuildAttributesText(static_cast<uint32_t>(m_number1), buffer, size);
}

int ZRK_SearchRuleAttr::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    uint32_t mask = static_cast<uint32_t>(m_number1);
    // Example: mask 3 and attributes 5 leave present 1, so Contains and Not Equal hold while
    // Equals and Not Contain fail.
    uint32_t present = file.attributes & mask;
    switch (m_operator) {
    case ZRK_RULE_OP_CS: return present != 0;
    case ZRK_RULE_OP_NC: return present == 0;
    case ZRK_RULE_OP_EQ: return present == mask;
    case ZRK_RULE_OP_NE: return present != mask;
    default: return 0;
    }
}
