/*
 * Holds a class's name and id and the search rules that describe its files, made only when first
 * asked for. SetRuleSource stores the extensions and patterns and drops an earlier list; MakeRules
 * has BuildRules turn them into rules once and returns that list from then on. m_rulesLock guards
 * the description and the list, while m_rulesMade lets later calls skip the lock.
 */
#include "modules/ZRK_ClsClass.h"
#include "ZRK_StdMutex.h"
#include "base/WPQ_Glob.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"
#include "rules/ZRK_SearchRuleExt.h"
#include "rules/ZRK_SearchRuleName.h"

#include <cstring>
#include <new>

ZRK_ClsClass::ZRK_ClsClass(const char* name, uint32_t id) : m_classId(id)
{
    SetClassName(name);
}

ZRK_ClsClass::~ZRK_ClsClass()
{
    ZRK_HeapFree(m_name);
}

ZRK_ClsClass::ZRK_ClsClass(const ZRK_ClsClass& source) : ZRK_Object(source)
{
    *this = source;
}

ZRK_ClsClass& ZRK_ClsClass::operator=(const ZRK_ClsClass& source)
{
    if (this == &source) return *this;
    ZRK_Object::operator=(source);
    SetClassName(source.m_name);
    m_classId = source.m_classId;
    m_classType = source.m_classType;
    {
        // A copy stays lazy: it takes the description, and a made list only
        // when the source has one.
        ZRK_StdLock lock(source.m_rulesLock);
        // Only the source is locked, so no other thread may use the target during the assignment.
        // A failed allocation shows as a null copy of something the source has, which the test
        // below turns into m_valid = 0.
        m_rules.reset(source.m_rules ? new (std::nothrow) ZRK_SearchRuleList(*source.m_rules) : nullptr);
        m_ruleSource.reset(source.m_ruleSource ? new (std::nothrow) RuleSource(*source.m_ruleSource) : nullptr);
        if ((source.m_rules && (!m_rules || !m_rules->IsValidObject())) || (source.m_ruleSource && !m_ruleSource))
            m_valid = 0;
        m_rulesMade.store(m_rules != nullptr, std::memory_order_release);
    }
    m_hashed = source.m_hashed;
    return *this;
}

void ZRK_ClsClass::SetRuleSource(const std::vector<std::string>& extensions, const std::vector<std::string>& patterns)
{
    ZRK_StdLock lock(m_rulesLock);
    // Destroys the list, so pointers that MakeRules returned before are no longer usable.
    m_rules.reset();
    m_rulesMade.store(false, std::memory_order_release);
    m_ruleSource.reset(new (std::nothrow) RuleSource{extensions, patterns});
    if (!m_ruleSource) m_valid = 0;
}

ZRK_SearchRuleList* ZRK_ClsClass::MakeRules() const
{
    if (m_rulesMade.load(std::memory_order_acquire)) return m_rules.get();
    ZRK_StdLock lock(m_rulesLock);
    // Another thread may have built the list while this one waited for the lock. Relaxed order is
    // enough here, as the lock already orders the two.
    if (m_rulesMade.load(std::memory_order_relaxed)) return m_rules.get();
    std::unique_ptr<ZRK_SearchRuleList> rules(new (std::nothrow) ZRK_SearchRuleList());
    // The list is filled while still local, so no thread sees half of it, and after a failure the
    // next call tries again. Without a description the list is empty.
    if (!rules || (m_ruleSource && !BuildRules(*m_ruleSource, rules.get()))) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot make the rules of the class %s",
                                                  m_name ? m_name : "");
        return nullptr;
    }
    m_rules = std::move(rules);
    m_rulesMade.store(true, std::memory_order_release);
    return m_rules.get();
}

// The rules say the same as the extensions and patterns, so that a rule
// editor shows them and a rule evaluation agrees with the module's FindClass
// for a file that only one class claims.
int ZRK_ClsClass::BuildRules(const RuleSource& source, ZRK_SearchRuleList* rules)
{
    rules->SetRuleLogic(0);
    std::string batch;
    uint32_t inBatch = 0;
    auto flushBatch = [&]() {
        // With nothing waiting this is a success, so the final flush adds no empty rule.
        if (inBatch == 0) return 1;
        ZRK_SearchRule* rule = nullptr;
        if (!rules->AddRule(nullptr, ZRK_RULE_EXTENSION, &rule, 0xFFFFFFFF, 0xFFFFFFFF)) return 0;
        rule->SetOperator(ZRK_RULE_OP_EQ);
        inBatch = 0;
        return static_cast<ZRK_SearchRuleExt*>(rule)->SetExtData(batch.c_str());
    };
    auto nameRule = [&](uint32_t op, const std::string& text) {
        ZRK_SearchRule* rule = nullptr;
        if (!rules->AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF)) return 0;
        rule->SetOperator(op);
        rule->SetFlags(ZRK_RULE_FLAG_IGNORE_CASE);
        return static_cast<ZRK_SearchRuleName*>(rule)->SetName(text.c_str());
    };
    for (const std::string& e : source.extensions) {
        if (e.find('.') != std::string::npos) { // "tar.gz": the extension rule sees only the last part
            if (!nameRule(ZRK_RULE_OP_EW, "." + e)) return 0;
            continue;
        }
        // The extensions jpg, png and gif share one rule with the text 'jpg png gif'. A count of 0
        // restarts the text, so flushBatch need not clear it.
        batch = inBatch == 0 ? e : batch + " " + e;
        if (++inBatch == ZRK_SearchRuleExt::MAX_EXTENSIONS && !flushBatch()) return 0;
    }
    if (!flushBatch()) return 0;
    for (const std::string& p : source.patterns)
        if (!nameRule(WPQ_Glob::HasWildcard(p.c_str()) ? ZRK_RULE_OP_WILDCARD : ZRK_RULE_OP_EQ, p)) return 0;
    return 1;
}

void ZRK_ClsClass::SetClassName(const char* name)
{
    // The old name is freed before the new one is copied, so name must not point into it. A null
    // or empty name leaves m_name null.
    ZRK_HeapFree(m_name);
    m_name = nullptr;
    if (!name || !name[0]) return;
    m_name = ZRK_HeapStrDup(name);
    if (!m_name)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                  static_cast<long>(strlen(name) + 1));
}
