/*
 * Builds a configuration tree in memory from a stream of sink calls. A stack of open objects,
 * m_open, decides where each call lands: the top is the parent of whatever is added next,
 * BeginObject pushes and EndObject pops. The sink holds plain pointers and deletes nothing, so the
 * root must outlive it.
 */
#include "ZRK_ConfigTreeSink.h"

#include "ZRK_ConfigObj.h"

ZRK_ConfigTreeSink::ZRK_ConfigTreeSink(ZRK_ConfigObj* root)
{
    if (root) m_open.push_back(root);
}

// A failed call pushes nothing, so it must not be matched by an EndObject, which would close the
// parent instead.
int ZRK_ConfigTreeSink::BeginObject(const char* name)
{
    ZRK_ConfigObj* child = m_open.empty() ? nullptr : m_open.back()->AddConfigObj(name);
    if (!child) return 0;
    m_open.push_back(child);
    return 1;
}

int ZRK_ConfigTreeSink::EndObject()
{
    // Fewer than two entries means only the root, or nothing at all, is open.
    if (m_open.size() < 2) return 0;
    m_open.pop_back();
    return 1;
}

int ZRK_ConfigTreeSink::AddField(const char* name, const char* text)
{
    return !m_open.empty() && m_open.back()->AddField(name, text, 0);
}

int ZRK_ConfigTreeSink::AddFieldData(const char* name, const char* data, uint32_t length)
{
    return !m_open.empty() && m_open.back()->AddFieldData(name, data, length, 0);
}

int ZRK_ConfigTreeSink::AddField(const char* name, int value)
{
    return !m_open.empty() && m_open.back()->AddField(name, value, 0);
}

int ZRK_ConfigTreeSink::AddField(const char* name, uint32_t value)
{
    return !m_open.empty() && m_open.back()->AddField(name, value, 0);
}

int ZRK_ConfigTreeSink::AddField(const char* name, uint64_t value)
{
    return !m_open.empty() && m_open.back()->AddField(name, value, 0);
}

int ZRK_ConfigTreeSink::AddField(const char* name, double value)
{
    return !m_open.empty() && m_open.back()->AddField(name, value, 0);
}

int ZRK_ConfigTreeSink::AddObjectCopy(const char* name, const ZRK_ConfigObj& source)
{
    // The copy is never pushed, so the next call still adds beside it.
    ZRK_ConfigObj* child = m_open.empty() ? nullptr : m_open.back()->AddConfigObj(name);
    // CopyFrom keeps the child's own name.
    return child && child->CopyFrom(&source);
}
