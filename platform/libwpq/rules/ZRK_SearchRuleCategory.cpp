/*
 * Compares the file's category text with Value through a text matcher built in Compile.
 */
#include "rules/ZRK_SearchRuleCategory.h"

#include <cstring>

int ZRK_SearchRuleCategory::Compile(char* error, size_t size)
{
    // A range needs a second text, but Value2 holds the plug-in's name here.
    if (m_operator == ZRK_RULE_OP_IN || m_operator == ZRK_RULE_OP_NI) {
        ZRK_Format(error, size, "The operator is not valid for this rule");
        return 0;
    }
    return m_match.Compile(m_operator, m_value, "", (m_flags & ZRK_RULE_FLAG_IGNORE_CASE) != 0, error, size);
}

int ZRK_SearchRuleCategory::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    const char* category = file.category ? file.category : "";
    return m_match.Match(category, strlen(category));
}
