#pragma once
// One class (category) of a classification module: its name, id, kind, and
// the rules that decide which files belong to it (an OR list that a loaded
// module fills from its extensions and patterns).
//
// Ownership: the class owns its name (a process-heap copy) and its rule list.
// Copies are deep: a copy gets its own name copy. No lock, except that the
// rule list is made on the first GetRuleList (a run classifies through the
// module's tables and never needs it, and a module has hundreds of classes),
// and that first call may come from several threads at once.
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"
#include "rules/ZRK_SearchRuleList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZRK_ClsClass : public ZRK_Object
{
  public:
    ZRK_ClsClass() = default;
    explicit ZRK_ClsClass(const char* name, uint32_t id = 0);
    ~ZRK_ClsClass() override;
    ZRK_ClsClass(const ZRK_ClsClass& source);
    ZRK_ClsClass& operator=(const ZRK_ClsClass& source);

    // Null while the class is unnamed.
    const char* GetClassName() const { return m_name; }
    // Replaces the name with a heap copy; a null or empty name leaves the
    // class unnamed, and so does a failed allocation (reported at level 5).
    void SetClassName(const char* name);

    uint32_t GetClassId() const { return m_classId; }
    void SetClassId(uint32_t id) { m_classId = id; }
    uint32_t GetClassType() const { return m_classType; }
    void SetClassType(uint32_t type) { m_classType = type; }
    // Null only when memory runs out (reported at level 5; a later call tries
    // again).
    ZRK_SearchRuleList* GetRuleList() { return MakeRules(); }
    const ZRK_SearchRuleList* GetRuleList() const { return MakeRules(); }
    // Replaces the rules with an OR list that says what the extensions (lower
    // case, no leading dot) and the shell patterns on the whole file name say;
    // the list is made when it is first asked for. Called before the class is
    // shared between threads; a failed copy of the source leaves the class
    // invalid.
    void SetRuleSource(const std::vector<std::string>& extensions, const std::vector<std::string>& patterns);
    int IsHashed() const { return m_hashed; }
    void SetHashed(int hashed) { m_hashed = hashed; }

  private:
    struct RuleSource {
        std::vector<std::string> extensions, patterns;
    };
    ZRK_SearchRuleList* MakeRules() const;
    static int BuildRules(const RuleSource& source, ZRK_SearchRuleList* rules);

    char* m_name = nullptr;
    uint32_t m_classId = 0;
    uint32_t m_classType = 0;
    int m_hashed = 0;
    // Null until first asked for; then m_rulesMade is set.
    mutable std::unique_ptr<ZRK_SearchRuleList> m_rules;
    // What the rules are to be made from; null for an empty list.
    std::unique_ptr<RuleSource> m_ruleSource;
    mutable std::atomic<bool> m_rulesMade{false};
    mutable ZRK_StdMutex m_rulesLock;
};
