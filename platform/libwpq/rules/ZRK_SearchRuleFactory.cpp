/*
 * Maps rule kinds to the code that makes them, through one static table. FindRecord is the way to
 * a complete record, because its first call fills in the labels. A factory object lists pointers
 * to the table's records under their kinds; NewRule checks that list and then hands over to
 * CreateRule, which works from the table alone. A rule is handed out only when valid, and then
 * belongs to the caller.
 */
#include "rules/ZRK_SearchRuleFactory.h"

#include "rules/ZRK_SearchRuleAge.h"
#include "rules/ZRK_SearchRuleAttr.h"
#include "rules/ZRK_SearchRuleCategory.h"
#include "rules/ZRK_SearchRuleContent.h"
#include "rules/ZRK_SearchRuleDate.h"
#include "rules/ZRK_SearchRuleExif.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleHour.h"
#include "rules/ZRK_SearchRuleList.h"
#include "rules/ZRK_SearchRuleName.h"
#include "rules/ZRK_SearchRuleNameLength.h"
#include "rules/ZRK_SearchRuleSize.h"
#include "rules/ZRK_SearchRuleUser.h"

#include <new>

namespace
{
// For classes that need no kind passed in; the parameter is there only to fit the create pointer.
// With nothrow, lack of memory gives null, which CreateRule reports as 0.
template <class T> ZRK_SearchRule* Make(uint32_t)
{
    return new (std::nothrow) T();
}
// For classes that serve several kinds and learn theirs from the argument.
template <class T> ZRK_SearchRule* MakeKind(uint32_t kind)
{
    return new (std::nothrow) T(kind);
}

#define RULE_RECORD(kind, maker)                                                                                       \
    {                                                                                                                  \
        kind, nullptr, maker                                                                                           \
    }
// A kind needs a record here before it can be created. The order is also that of a factory's list,
// and labels stay null until Catalogue fills them.
tagZRK_SEARCH_RULE_FACTORY g_records[] = {
    RULE_RECORD(ZRK_RULE_NESTED, Make<ZRK_SearchRuleList>),
    RULE_RECORD(ZRK_RULE_FILE_NAME, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_FILE_PATH, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_FULL_NAME, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_DIR_NAME, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_BASE_NAME, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_EXTENSION, Make<ZRK_SearchRuleExt>),
    RULE_RECORD(ZRK_RULE_SIZE, Make<ZRK_SearchRuleSize>),
    RULE_RECORD(ZRK_RULE_ACCESS_AGE, MakeKind<ZRK_SearchRuleAge>),
    RULE_RECORD(ZRK_RULE_CREATION_AGE, MakeKind<ZRK_SearchRuleAge>),
    RULE_RECORD(ZRK_RULE_MODIFICATION_AGE, MakeKind<ZRK_SearchRuleAge>),
    RULE_RECORD(ZRK_RULE_ATTRIBUTES, Make<ZRK_SearchRuleAttr>),
    RULE_RECORD(ZRK_RULE_BINARY, MakeKind<ZRK_SearchRuleContent>),
    RULE_RECORD(ZRK_RULE_TEXT, MakeKind<ZRK_SearchRuleContent>),
    RULE_RECORD(ZRK_RULE_CATEGORY, Make<ZRK_SearchRuleCategory>),
    RULE_RECORD(ZRK_RULE_ACCESS_DATE, MakeKind<ZRK_SearchRuleDate>),
    RULE_RECORD(ZRK_RULE_CREATION_DATE, MakeKind<ZRK_SearchRuleDate>),
    RULE_RECORD(ZRK_RULE_MODIFICATION_DATE, MakeKind<ZRK_SearchRuleDate>),
    RULE_RECORD(ZRK_RULE_EXIF_TAG, Make<ZRK_SearchRuleExif>),
    RULE_RECORD(ZRK_RULE_OWNER, Make<ZRK_SearchRuleUser>),
    RULE_RECORD(ZRK_RULE_DIRECTORY, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_PATH_COMPONENT, MakeKind<ZRK_SearchRuleName>),
    RULE_RECORD(ZRK_RULE_NAME_LENGTH, Make<ZRK_SearchRuleNameLength>),
    RULE_RECORD(ZRK_RULE_ACCESS_HOUR, MakeKind<ZRK_SearchRuleHour>),
    RULE_RECORD(ZRK_RULE_CREATION_HOUR, MakeKind<ZRK_SearchRuleHour>),
    RULE_RECORD(ZRK_RULE_MODIFICATION_HOUR, MakeKind<ZRK_SearchRuleHour>),
};
#undef RULE_RECORD

// The records with their labels, filled once (thread-safe static
// initialisation) before any caller sees them.
struct Catalogue {
    Catalogue()
    {
        for (tagZRK_SEARCH_RULE_FACTORY& record : g_records)
            record.label = WPQ_GetRuleTypeLabel(record.kind);
    }
};

tagZRK_SEARCH_RULE_FACTORY* FindRecord(uint32_t kind)
{
    // Initialised on the first call, so a record reached by another route could still lack its
    // label.
    static const Catalogue labelled;
    for (tagZRK_SEARCH_RULE_FACTORY& record : g_records)
        if (record.kind == kind) return &record;
    return nullptr;
}
} // namespace

ZRK_SearchRuleFactory::ZRK_SearchRuleFactory(WPQ_ConfigUser* userConfig, uint32_t flags)
    : m_userConfig(userConfig), m_flags(flags)
{
    // FindRecord is called although the record is at hand, because it makes sure the labels are
    // filled. The list holds pointers into the static table, and a failed insertion marks the
    // factory invalid.
    for (tagZRK_SEARCH_RULE_FACTORY& record : g_records)
        if (!m_records.AddItemToTail(FindRecord(record.kind), record.kind)) m_valid = 0;
}

int ZRK_SearchRuleFactory::IsKnownKind(uint32_t kind)
{
    return FindRecord(kind) != nullptr;
}

int ZRK_SearchRuleFactory::CreateRule(uint32_t kind, ZRK_SearchRule** rule)
{
    const tagZRK_SEARCH_RULE_FACTORY* record = FindRecord(kind);
    if (!record || !rule) return 0;
    ZRK_SearchRule* created = record->create(kind);
    if (!created) return 0;
    // A constructor returns no result, so the object is asked for its state; *rule stays untouched
    // unless creation succeeds.
    if (!created->IsValidObject()) {
        created->Destroy();
        return 0;
    }
    *rule = created;
    return 1;
}

int ZRK_SearchRuleFactory::NewRule(uint32_t kind, ZRK_SearchRule** rule)
{
    tagZRK_SEARCH_RULE_FACTORY* record = nullptr;
    // The record only proves that this factory lists the kind; CreateRule looks it up again.
    if (!m_records.GetItem(kind, &record)) return 0;
    return CreateRule(kind, rule);
}
