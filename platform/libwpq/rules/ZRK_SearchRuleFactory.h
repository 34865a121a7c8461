#pragma once
// Creates rules of the kinds it knows. The catalogue is fixed code (one
// record per kind: code, label, maker); a factory object lists the records
// its owner may offer (an editor shows them), and CreateRule makes any kind
// of the catalogue without a factory object (deserialisation, copies).
#include "ZRK_List.h"
#include "rules/ZRK_SearchRule.h"

class WPQ_ConfigUser;

struct tagZRK_SEARCH_RULE_FACTORY {
    uint32_t kind;
    const char* label;                        // WPQ_GetRuleTypeLabel of the kind
    ZRK_SearchRule* (*create)(uint32_t kind); // a new rule with its defaults, or null
};

class ZRK_SearchRuleFactory : public ZRK_Object
{
  public:
    // flags are kept for the caller (the editors pass 1); every kind of the
    // catalogue is listed.
    ZRK_SearchRuleFactory(WPQ_ConfigUser* userConfig, uint32_t flags);
    ~ZRK_SearchRuleFactory() override = default;
    ZRK_SearchRuleFactory(const ZRK_SearchRuleFactory&) = delete;
    ZRK_SearchRuleFactory& operator=(const ZRK_SearchRuleFactory&) = delete;

    ZRK_List<tagZRK_SEARCH_RULE_FACTORY*>* GetRuleList() { return &m_records; }
    // A new rule of a kind this factory lists; the caller owns it. 0 for any other kind.
    int NewRule(uint32_t kind, ZRK_SearchRule** rule);

    // A new rule of any catalogue kind; 0 for an unknown kind or no memory.
    static int CreateRule(uint32_t kind, ZRK_SearchRule** rule);
    static int IsKnownKind(uint32_t kind);

  private:
    WPQ_ConfigUser* m_userConfig;
    uint32_t m_flags;
    ZRK_List<tagZRK_SEARCH_RULE_FACTORY*> m_records;
};
