/*
 * Compares the byte length of a file's name with one or two numbers, leaving the operator check
 * and the comparison to the helpers of ZRK_SearchRuleSize.
 */
#include "rules/ZRK_SearchRuleNameLength.h"

#include "rules/ZRK_SearchRuleSize.h"

#include <cinttypes>

int ZRK_SearchRuleNameLength::Compile(char* error, size_t size)
{
    if (!ZRK_SearchRuleSize::IsNumberOperator(m_operator)) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    return 1;
}

int ZRK_SearchRuleNameLength::FormatValue(char* buffer, size_t size) const
{
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)
        return ZRK_Format(buffer, size, "%" PRIu64 " - %" PRIu64, m_number1, m_number2);
    return ZRK_Format(buffer, size, "%" PRIu64, m_number1);
}

int ZRK_SearchRuleNameLength::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    uint64_t a = m_number1, b = m_number2;
    // Range bounds may be given in either order: 20 and 5 are compared as 5 to 20. The locals are
    // swapped, so the stored numbers and their description stay as entered.
    if (b < a && (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)) {
        a = m_number2;
        b = m_number1;
    }
    return ZRK_SearchRuleSize::CompareNumber(m_operator, file.nameLength, a, b);
}
