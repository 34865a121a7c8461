#pragma once
// One class (category) of a classification module: its name, id, kind, and
// the rules that decide which files belong to it (an OR list that a loaded
// module fills from its extensions and patterns).
//
// Ownership: the class owns its name (a process-heap copy) and its rule list.
// Copies are deep: a copy gets its own name copy. No lock.
#include "ZRK_Object.h"
#include "ZRK_SearchRuleList.h"

#include <cstdint>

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
    ZRK_SearchRuleList* GetRuleList() { return &m_rules; }
    const ZRK_SearchRuleList* GetRuleList() const { return &m_rules; }
    int IsHashed() const { return m_hashed; }
    void SetHashed(int hashed) { m_hashed = hashed; }

  private:
    char* m_name = nullptr;
    uint32_t m_classId = 0;
    uint32_t m_classType = 0;
    ZRK_SearchRuleList m_rules;
    int m_hashed = 0;
};
