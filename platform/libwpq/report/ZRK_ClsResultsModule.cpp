#include "report/ZRK_ClsResultsModule.h"

#include "ZRK_OwnedValues.h"
#include "ZRK_String.h"
#include "report/WPQ_ResultsSort.h"

#include <cerrno>
#include <cstdlib>
#include <new>

using WPQ_ResultsSort::SubClamp;

ZRK_ClsResultsModule::~ZRK_ClsResultsModule()
{
    ClearAll();
}

void ZRK_ClsResultsModule::SetModuleName(const char* name)
{
    ZRK_SetText(m_moduleName, name);
}

void ZRK_ClsResultsModule::ClearAll()
{
    ZRK_DeleteValues(m_groupList);
    ZRK_DeleteValues(m_classList);
    m_totalFiles = m_filterFiles = 0;
    m_totalSpace = m_filterSpace = 0;
    m_moduleName[0] = 0;
}

int ZRK_ClsResultsModule::GetClass(const char* name, ZRK_ClsResultsClass** cls) const
{
    return name ? m_classList.GetItem(name, cls) : 0;
}

int ZRK_ClsResultsModule::GetClass(uint32_t id, ZRK_ClsResultsClass** cls) const
{
    return m_classList.GetItem(id, cls);
}

int ZRK_ClsResultsModule::GetGroup(const char* name, ZRK_ClsResultsGroup** group) const
{
    return name ? m_groupList.GetItem(name, group) : 0;
}

int ZRK_ClsResultsModule::GetGroup(uint32_t id, ZRK_ClsResultsGroup** group) const
{
    return m_groupList.GetItem(id, group);
}

int ZRK_ClsResultsModule::GetGroupById(const char* id, ZRK_ClsResultsGroup** group) const
{
    if (!id || id[0] != '/') return 0;
    ZRK_ClsResultsGroup* found = nullptr;
    const char* p = id;
    while (*p == '/') {
        ++p;
        if (*p < '0' || *p > '9') return 0;
        char* end = nullptr;
        errno = 0;
        unsigned long long value = strtoull(p, &end, 10);
        if (errno || value > 0xFFFFFFFFull || (*end && *end != '/')) return 0;
        ZRK_ClsResultsGroup* next = nullptr;
        if (!(found ? found->GetGroup(uint32_t(value), &next) : GetGroup(uint32_t(value), &next))) return 0;
        found = next;
        p = end;
    }
    if (*p || !found) return 0;
    if (group) *group = found;
    return 1;
}

int ZRK_ClsResultsModule::AddGroup(const char* name, ZRK_ClsResultsGroup** group)
{
    ZRK_ClsResultsGroup* made = new (std::nothrow) ZRK_ClsResultsGroup(name, nullptr);
    if (!made) return 0;
    uint32_t id = m_groupList.GetNextItemId();
    if (!AttachGroup(made, name, id)) {
        delete made;
        return 0;
    }
    m_groupList.SetNextItemId(id + 1);
    made->SetGroupId(id);
    if (group) *group = made;
    return 1;
}

int ZRK_ClsResultsModule::AddClass(const char* name, ZRK_ClsResultsClass** cls)
{
    ZRK_ClsResultsClass* made = new (std::nothrow) ZRK_ClsResultsClass();
    if (!made) return 0;
    uint32_t id = m_classList.GetNextItemId();
    if (!made->SetClassName(name) || !AttachClass(made, name, id)) {
        delete made;
        return 0;
    }
    m_classList.SetNextItemId(id + 1);
    made->SetClassId(id);
    if (cls) *cls = made;
    return 1;
}

int ZRK_ClsResultsModule::AttachGroup(ZRK_ClsResultsGroup* group, const char* itemName, uint32_t itemId)
{
    if (!group) return 0;
    if (!m_groupList.AddItemToTail(group, itemName, itemId)) return 0;
    group->SetPlace(nullptr, itemId);
    return 1;
}

int ZRK_ClsResultsModule::AttachClass(ZRK_ClsResultsClass* cls, const char* itemName, uint32_t itemId)
{
    if (!cls) return 0;
    return m_classList.AddItemToTail(cls, itemName, itemId);
}

int ZRK_ClsResultsModule::RemoveFile(int filtered, const tagWPQ_FILE_EX* file)
{
    if (m_totalFiles == 0) return 0;
    uint64_t size = file ? file->size : 0;
    --m_totalFiles;
    m_totalSpace = SubClamp(m_totalSpace, size);
    if (filtered && m_filterFiles) {
        --m_filterFiles;
        m_filterSpace = SubClamp(m_filterSpace, size);
    }
    return 1;
}

int ZRK_ClsResultsModule::SortGroupList(uint32_t mode, int filtered)
{
    return WPQ_ResultsSort::SortList(&m_groupList, mode, filtered);
}

int ZRK_ClsResultsModule::SortClassList(uint32_t mode, int filtered)
{
    return WPQ_ResultsSort::SortList(&m_classList, mode, filtered);
}
