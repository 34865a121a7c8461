/*
 * Manages the heap copy of a class's name and the deep copying of the class. Constructors and
 * assignment all go through SetClassName, which frees the old name first.
 */
#include "ZRK_ClsClass.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"

#include <cstring>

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
    // Without this check SetClassName would read the name it had just freed.
    if (this == &source) return *this;
    ZRK_Object::operator=(source);
    SetClassName(source.m_name);
    m_classId = source.m_classId;
    m_classType = source.m_classType;
    m_rules = source.m_rules;
    // A copy whose rule list is not valid is itself marked invalid.
    if (!m_rules.IsValidObject()) m_valid = 0;
    m_hashed = source.m_hashed;
    return *this;
}

void ZRK_ClsClass::SetClassName(const char* name)
{
    ZRK_HeapFree(m_name);
    m_name = nullptr;
    if (!name || !name[0]) return;
    m_name = ZRK_HeapStrDup(name);
    if (!m_name)
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                  static_cast<long>(strlen(name) + 1));
}
