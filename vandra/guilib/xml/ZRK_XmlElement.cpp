/*
 * Keeps a tree of XML elements in which each element owns its texts and its children, and converts
 * it from and to pugixml nodes. Import, copy and destruction all recurse through the child list: a
 * child is filled first and then handed to AddChild, which keeps it or destroys it. Since the copy
 * constructor and the assignment cannot return a result, they leave it in m_valid, while the other
 * steps return 1 or 0.
 */
#include "xml/ZRK_XmlElement.h"

#include "ZRK_Heap.h"
#include "ZRK_Report.h"

#include <pugixml.hpp>

#include <cstring>

ZRK_XmlElement::ZRK_XmlElement(const ZRK_XmlElement& other)
    : ZRK_List<ZRK_XmlElement*>(), m_properties(other.m_properties)
{
    // The list part is not copied as the list template would (its items
    // would share the children): each child is copied whole.
    m_valid =
        SetName(other.m_name) && SetValue(other.m_value) && m_properties.IsValidObject() && CopyChildrenFrom(other);
}

ZRK_XmlElement& ZRK_XmlElement::operator=(const ZRK_XmlElement& other)
{
    // Assigning an element to itself would otherwise destroy the very children to be copied.
    if (this == &other) return *this;
    DeleteChildren();
    m_properties = other.m_properties;
    m_valid =
        SetName(other.m_name) && SetValue(other.m_value) && m_properties.IsValidObject() && CopyChildrenFrom(other);
    return *this;
}

ZRK_XmlElement::~ZRK_XmlElement()
{
    DeleteChildren();
    ZRK_HeapFree(m_name);
    ZRK_HeapFree(m_value);
}

int ZRK_XmlElement::SetText(char** member, const char* text)
{
    // Decided before the old text is freed: text may be that text.
    const bool empty = !text || !text[0];
    char* copy = nullptr;
    if (!empty) {
        copy = ZRK_HeapStrDup(text);
        if (!copy)
            ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "Cannot alloc %ld bytes of memory",
                                                      static_cast<long>(strlen(text) + 1));
    }
    ZRK_HeapFree(*member);
    *member = copy;
    // A null copy is a success only for an empty text; after a failed allocation the old text is
    // gone too.
    return empty || copy ? 1 : 0;
}

int ZRK_XmlElement::SetName(const char* name)
{
    return SetText(&m_name, name);
}

int ZRK_XmlElement::SetValue(const char* value)
{
    return SetText(&m_value, value);
}

int ZRK_XmlElement::AddChild(ZRK_XmlElement* child)
{
    if (!child) return 0;
    if (AddItemToTail(child, child->GetName())) return 1;
    child->Destroy();
    return 0;
}

ZRK_XmlElement* ZRK_XmlElement::GetChild(const char* name) const
{
    for (Item* item = GetHead(); item; item = item->GetNext())
        if (name && item->GetName() && strcmp(item->GetName(), name) == 0) return item->GetValue();
    return nullptr;
}

void ZRK_XmlElement::DeleteChildren()
{
    for (Item* item = GetHead(); item; item = item->GetNext())
        ZRK_Object::DestroyObject(item->GetValue());
    Clear();
}

int ZRK_XmlElement::CopyChildrenFrom(const ZRK_XmlElement& other)
{
    for (Item* item = other.GetHead(); item; item = item->GetNext()) {
        auto* child = new (std::nothrow) ZRK_XmlElement(*item->GetValue());
        if (!ZRK_IsCreated(child)) {
            // Not in the list yet, so it is destroyed here; when AddChild fails below, it has
            // destroyed the child itself.
            ZRK_Object::DestroyObject(child);
            return 0;
        }
        if (!AddChild(child)) return 0;
    }
    return 1;
}

int ZRK_XmlElement::ImportXml(const pugi::xml_node& node)
{
    DeleteChildren();
    m_properties.Clear();
    // child_value gives only the first run of text, so text x, a child element and then text y
    // leave x as the value.
    if (!SetName(node.name()) || !SetValue(node.child_value())) return 0;
    for (const pugi::xml_attribute& attribute : node.attributes())
        if (!m_properties.AddField(attribute.name(), attribute.value(), 0)) return 0;
    for (const pugi::xml_node& element : node.children()) {
        if (element.type() != pugi::node_element) continue;
        auto* child = new (std::nothrow) ZRK_XmlElement();
        if (!child) return 0;
        int imported = child->ImportXml(element);
        // Added even when its import failed, so that the list owns the partly filled child and it
        // is destroyed with this element.
        if (!AddChild(child) || !imported) return 0;
    }
    return 1;
}

int ZRK_XmlElement::ExportXml(pugi::xml_node& parent) const
{
    if (!m_name) return 0;
    pugi::xml_node node = parent.append_child(m_name);
    for (const ZRK_Field* field = m_properties.GetFieldList()->GetHead(); field; field = field->GetNext())
        node.append_attribute(field->GetName()).set_value(field->GetValue() ? field->GetValue() : "");
    // The text goes in before the children, so text that followed a child element in the source
    // comes out ahead of it.
    if (m_value) node.append_child(pugi::node_pcdata).set_value(m_value);
    for (Item* item = GetHead(); item; item = item->GetNext())
        if (!item->GetValue()->ExportXml(node)) return 0;
    return 1;
}
