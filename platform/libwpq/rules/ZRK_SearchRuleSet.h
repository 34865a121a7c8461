#pragma once
// Named rule lists (the custom filters of a user configuration or a server):
// each item's name is the name of its rule list. The set owns its lists and
// deletes them; copies are deep (every list is copied).
#include "ZRK_List.h"
#include "rules/ZRK_SearchRuleList.h"

class ZRK_SearchRuleFactory;

class ZRK_SearchRuleSet : public ZRK_List<ZRK_SearchRuleList*>
{
  public:
    explicit ZRK_SearchRuleSet(WPQ_ConfigUser* userConfig = nullptr);
    ZRK_SearchRuleSet(const ZRK_SearchRuleSet& other);
    ZRK_SearchRuleSet& operator=(const ZRK_SearchRuleSet& other);
    ~ZRK_SearchRuleSet() override;

    // 1 when a list of exactly that name is in the set (null: 0).
    int IsRuleListExists(const char* name) const { return name && GetListItem(name) ? 1 : 0; }
    int GetRuleList(const char* name, ZRK_SearchRuleList** list) const { return GetItem(name, list); }

    // Adds a list of that name holding a copy of list's flags and rules.
    int AddRuleList(const char* name, ZRK_SearchRuleList* list);
    // Adds a list of that name built from rule: a copy of it when it is a
    // list, else a list with one copy of the rule.
    int AddRuleList(const char* name, ZRK_SearchRuleFactory* factory, ZRK_SearchRule* rule);
    int DeleteRuleList(const char* name);
    int ClearAll();
    int SetContent(const ZRK_SearchRuleSet* other);

    // One child object "RuleList" per list, in order, with the field "Name".
    int Serialize(ZRK_ConfigObj* object);
    // Replaces the content; on 0 the set is left empty.
    int Deserialize(ZRK_ConfigObj* object);

  private:
    int Append(const char* name, ZRK_SearchRuleList* list);

    WPQ_ConfigUser* m_userConfig;
};
