/*
 * Keeps named rule lists and owns them, storing deep copies of what callers pass in. The
 * AddRuleList overloads build the copy and finish in Append, which links it by name or frees it;
 * Deserialize builds its lists from stored objects and uses the same path. The base list holds
 * just pointers, so the lists have to be destroyed here before their items are removed.
 */
#include "rules/ZRK_SearchRuleSet.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"

#include <cstring>
#include <new>

ZRK_SearchRuleSet::ZRK_SearchRuleSet(WPQ_ConfigUser* userConfig) : m_userConfig(userConfig) {}

ZRK_SearchRuleSet::ZRK_SearchRuleSet(const ZRK_SearchRuleSet& other) : ZRK_List(), m_userConfig(other.m_userConfig)
{
    // A constructor has no return value, so a failed copy is recorded in m_valid.
    if (!SetContent(&other)) m_valid = 0;
}

ZRK_SearchRuleSet& ZRK_SearchRuleSet::operator=(const ZRK_SearchRuleSet& other)
{
    if (this != &other) {
        m_userConfig = other.m_userConfig;
        if (!SetContent(&other)) m_valid = 0;
    }
    return *this;
}

ZRK_SearchRuleSet::~ZRK_SearchRuleSet()
{
    ClearAll();
}

int ZRK_SearchRuleSet::ClearAll()
{
    // Values go first, while the items that lead to them still exist; Clear then removes the
    // items.
    for (auto* item = GetHead(); item; item = item->GetNext())
        ZRK_Object::DestroyObject(item->GetValue());
    return Clear();
}

// Takes ownership of list whatever the outcome: it is linked on 1 and destroyed on 0, so callers
// must not touch it after a failure.
int ZRK_SearchRuleSet::Append(const char* name, ZRK_SearchRuleList* list)
{
    if (!name || !list || !AddItemToTail(list, name)) {
        ZRK_Object::DestroyObject(list);
        return 0;
    }
    return 1;
}

// Stores a copy made with this set's user configuration; the caller keeps its own list.
int ZRK_SearchRuleSet::AddRuleList(const char* name, ZRK_SearchRuleList* list)
{
    if (!name || !list) return 0;
    auto* copy = new (std::nothrow) ZRK_SearchRuleList(m_userConfig);
    if (!copy || !copy->SetContent(list)) {
        ZRK_Object::DestroyObject(copy);
        return 0;
    }
    copy->SetRuleName(name); // a long name stays on the item; the rule's own name is only a label
    return Append(name, copy);
}

int ZRK_SearchRuleSet::AddRuleList(const char* name, ZRK_SearchRuleFactory*, ZRK_SearchRule* rule)
{
    if (!name || !rule) return 0;
    // A nested list is stored directly as an entry; wrapping it like a simple rule would add a
    // needless level.
    if (rule->GetRuleType() == ZRK_RULE_NESTED) return AddRuleList(name, static_cast<ZRK_SearchRuleList*>(rule));
    auto* list = new (std::nothrow) ZRK_SearchRuleList(m_userConfig);
    ZRK_SearchRule* copy = rule->Clone();
    // The clone is still unowned when one of these steps fails, so it and the new list are freed
    // separately.
    if (!list || !copy || !list->AddRule(copy, 0xFFFFFFFF, 0xFFFFFFFF)) {
        ZRK_Object::DestroyObject(copy);
        ZRK_Object::DestroyObject(list);
        return 0;
    }
    list->SetRuleName(name);
    return Append(name, list);
}

int ZRK_SearchRuleSet::DeleteRuleList(const char* name)
{
    auto* item = GetListItem(name);
    if (!item) return 0;
    // The list is destroyed while its item can still be reached; DeleteListItem removes the item
    // afterwards.
    ZRK_Object::DestroyObject(item->GetValue());
    return DeleteListItem(item);
}

int ZRK_SearchRuleSet::SetContent(const ZRK_SearchRuleSet* other)
{
    if (!other) return 0;
    // Clearing first would otherwise delete the lists about to be copied.
    if (other == this) return 1;
    ClearAll();
    for (auto* item = other->GetHead(); item; item = item->GetNext()) {
        // An unnamed item is copied under an empty name, because AddRuleList rejects a null one.
        if (!AddRuleList(item->GetName() ? item->GetName() : "", item->GetValue())) {
            ClearAll();
            return 0;
        }
    }
    return 1;
}

int ZRK_SearchRuleSet::Serialize(ZRK_ConfigObj* object)
{
    if (!object) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = object->AddConfigObj("RuleList");
        if (!child || !child->AddField("Name", item->GetName() ? item->GetName() : "", 0) || !item->GetValue() ||
            !item->GetValue()->Serialize(child))
            return 0;
    }
    return 1;
}

int ZRK_SearchRuleSet::Deserialize(ZRK_ConfigObj* object)
{
    ClearAll();
    if (!object) return 0;
    for (ZRK_Field* field = object->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !field->GetName() || strcmp(field->GetName(), "RuleList") != 0) continue;
        char name[ZRK_NAME_SIZE] = {};
        const char* data = nullptr;
        uint32_t length = 0;
        // The length has to stay below the buffer size, so that the zero-filled array still ends
        // the copied name with a null byte.
        if (!child->GetFieldData("Name", &data, &length) || length >= sizeof name) {
            ClearAll();
            return 0;
        }
        memcpy(name, data, length);
        auto* list = new (std::nothrow) ZRK_SearchRuleList(m_userConfig);
        int ok = list && list->Deserialize(child);
        if (!ok) ZRK_Object::DestroyObject(list);
        // After a failed load the list is already gone, and the short circuit keeps Append from
        // receiving it.
        if (!ok || !Append(name, list)) { // Append frees the list when it fails
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                      "ZRK_SearchRuleSet::Deserialize: invalid rule list - %s", name);
            ClearAll();
            return 0;
        }
    }
    return 1;
}
