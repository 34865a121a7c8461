/*
 * Matches files by size: Compile turns the rule's numbers and unit into a byte range, and Match
 * tests one file against it. Match reads only that range, so a changed number or unit takes effect
 * with the next Compile. FormatValue works from the numbers as entered, not from the range.
 */
#include "rules/ZRK_SearchRuleSize.h"

#include <cinttypes>

namespace
{
const char* const kUnitNames[] = {"Bytes", "KB", "MB", "GB", "TB"};

// value * 1024^units, saturating: a bound beyond 16 EB stays the largest size.
uint64_t Scale(uint64_t value, uint32_t units)
{
    // The test before each step keeps the product within 64 bits: 16777216 TB (2^24) grows to
    // 2^34, 2^44 and 2^54, and the fourth step, which would reach 2^64, returns UINT64_MAX
    // instead.
    for (uint32_t i = 0; i < units; ++i) {
        if (value > UINT64_MAX / 1024) return UINT64_MAX;
        value *= 1024;
    }
    return value;
}
} // namespace

int ZRK_SearchRuleSize::IsNumberOperator(uint32_t op)
{
    // Relies on the codes up to NE all being numeric operators; another kind of operator numbered
    // among them would be accepted here.
    return op <= ZRK_RULE_OP_NE || op == ZRK_RULE_OP_EMPTY || op == ZRK_RULE_OP_NOTEMPTY;
}

int ZRK_SearchRuleSize::CompareNumber(uint32_t op, uint64_t value, uint64_t a, uint64_t b)
{
    switch (op) {
    case ZRK_RULE_OP_EQ: return value == a;
    case ZRK_RULE_OP_LT: return value < a;
    case ZRK_RULE_OP_GT: return value > a;
    case ZRK_RULE_OP_LE: return value <= a;
    case ZRK_RULE_OP_GE: return value >= a;
    case ZRK_RULE_OP_IN: return value >= a && value <= b;
    case ZRK_RULE_OP_NI: return value < a || value > b;
    case ZRK_RULE_OP_NE: return value != a;
    case ZRK_RULE_OP_EMPTY: return value == 0;
    case ZRK_RULE_OP_NOTEMPTY: return value != 0;
    default: return 0;
    }
}

ZRK_SearchRuleSize::ZRK_SearchRuleSize() : ZRK_SearchRule(ZRK_RULE_SIZE) {}

void ZRK_SearchRuleSize::SetSize(uint32_t op, uint64_t value, uint64_t value2, uint32_t units)
{
    SetOperator(op);
    SetNumber1(value);
    SetNumber2(value2);
    SetUnits(units);
}

uint32_t ZRK_SearchRuleSize::GetInfoFlags() const
{
    // Has to pick the same field as Match, which would otherwise test a size that was not asked
    // for.
    return (m_flags & ZRK_RULE_FLAG_SIZE_ON_DISK) ? WPQ_FILE_INFO_ALLOCATED : WPQ_FILE_INFO_SIZE;
}

int ZRK_SearchRuleSize::Compile(char* error, size_t size)
{
    if (!IsNumberOperator(m_operator)) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    if (m_units > ZRK_RULE_UNIT_TB) {
        ZRK_Format(error, size, "Invalid size unit - %" PRIu32, m_units);
        return 0;
    }
    m_low = Scale(m_number1, m_units);
    m_high = Scale(m_number2, m_units);
    // Bounds given in reverse still form a range: 5 to 2 KB scales to 5120 and 2048 and is
    // swapped. Unswapped, IN would match no size and NI every size.
    if ((m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI) && m_high < m_low) {
        uint64_t t = m_low;
        m_low = m_high;
        m_high = t;
    }
    return 1;
}

int ZRK_SearchRuleSize::FormatValue(char* buffer, size_t size) const
{
    // A unit that Compile would refuse can still get here, so it is checked again before it
    // indexes the table.
    const char* unit = m_units <= ZRK_RULE_UNIT_TB ? kUnitNames[m_units] : "?";
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI)
        return ZRK_Format(buffer, size, "%" PRIu64 " - %" PRIu64 " %s", m_number1, m_number2, unit);
    if (m_operator == ZRK_RULE_OP_EMPTY || m_operator == ZRK_RULE_OP_NOTEMPTY) return ZRK_StrnCpy(buffer, "", size);
    return ZRK_Format(buffer, size, "%" PRIu64 " %s", m_number1, unit);
}

int ZRK_SearchRuleSize::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    uint64_t value = (m_flags & ZRK_RULE_FLAG_SIZE_ON_DISK) ? file.allocated : file.size;
    return CompareNumber(m_operator, value, m_low, m_high);
}
