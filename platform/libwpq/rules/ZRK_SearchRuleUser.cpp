/*
 * Matches a file by the name of its owner. SetUserName stores the name in upper case, Compile
 * hands it with the operator to m_match, and Match runs that compiled test.
 */
#include "rules/ZRK_SearchRuleUser.h"

#include "ZRK_Report.h"
#include "base/WPQ_OwnerNames.h"

#include <cstring>

ZRK_SearchRuleUser::ZRK_SearchRuleUser() : ZRK_SearchRule(ZRK_RULE_OWNER)
{
    m_flags = ZRK_RULE_FLAG_IGNORE_CASE;
}

int ZRK_SearchRuleUser::SetUserName(const char* name)
{
    if (!SetValue(name)) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                  static_cast<long>(strlen(name) + 1));
        return 0;
    }
    WPQ_TextMatch::ToUpperAscii(m_value);
    return 1;
}

int ZRK_SearchRuleUser::Compile(char* error, size_t size)
{
    return m_match.Compile(m_operator, m_value, m_value2, true, error, size);
}

int ZRK_SearchRuleUser::Match(const WPQ_FileView& file, WPQ_MatchState&) const
{
    // An owner carried by the view wins; the uid is looked up only without one, into a buffer
    // local to this call.
    if (file.owner) return m_match.Match(file.owner, strlen(file.owner));
    char owner[ZRK_NAME_SIZE];
    WPQ_GetOwnerName(file.uid, owner, sizeof owner);
    return m_match.Match(owner, strlen(owner));
}
