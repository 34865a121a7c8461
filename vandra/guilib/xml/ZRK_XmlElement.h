#pragma once
// One element of an XML document as a record: its name, its text, its
// attributes (text fields of GetProperties(), named by the attribute) and
// its child elements, which are the items of the list it is (each item named
// by the child's name, in document order).
//
// Ownership: the element owns its name and value texts (process heap) and
// every child element in its list; its destructor destroys the children. A
// child taken out of the list with the list's own operations belongs to the
// caller from then on.
//
// Copies are deep: a copy has texts, properties and child elements of its
// own, so a copy and its source may both be destroyed.
//
// The platform's XML parser and writer (pugixml) meet the record in
// ImportXml and ExportXml. One thread at a time.
#include "ZRK_ConfigObj.h"
#include "ZRK_List.h"

namespace pugi
{
class xml_node;
}

class ZRK_XmlElement : public ZRK_List<ZRK_XmlElement*>
{
  public:
    ZRK_XmlElement() = default;
    ZRK_XmlElement(const ZRK_XmlElement& other);
    ZRK_XmlElement& operator=(const ZRK_XmlElement& other);
    ~ZRK_XmlElement() override;
    void Destroy() override { delete this; }

    // The heap texts, or null when the element has none.
    const char* GetName() const { return m_name; }
    const char* GetValue() const { return m_value; }
    ZRK_ConfigObj* GetProperties() { return &m_properties; }
    const ZRK_ConfigObj* GetProperties() const { return &m_properties; }

    // Replace the text with a copy of text; a null or empty text leaves none.
    // 1, or 0 when the copy cannot be allocated ("Cannot alloc %ld bytes of
    // memory" at level 5): the element then has no such text. The text may
    // be the element's own (the copy is made before the old text is freed).
    int SetName(const char* name);
    int SetValue(const char* value);

    // Appends child (taken) under its name; 0 when the list item cannot be
    // made, and the child is then destroyed.
    int AddChild(ZRK_XmlElement* child);
    // The first child of that name, or null.
    ZRK_XmlElement* GetChild(const char* name) const;
    // Destroys every child and empties the list.
    void DeleteChildren();

    // Makes this element the record of node: its name, its text (the
    // node's own character data), its attributes and its child elements,
    // replacing what the element held. 1, or 0 when memory ran out (the
    // element then holds part of the node).
    int ImportXml(const pugi::xml_node& node);
    // Appends the element with its attributes, text and children under
    // parent. 1, or 0 for an element without a name.
    int ExportXml(pugi::xml_node& parent) const;

  private:
    static int SetText(char** member, const char* text);
    int CopyChildrenFrom(const ZRK_XmlElement& other);

    char* m_name = nullptr;
    char* m_value = nullptr;
    ZRK_ConfigObj m_properties{"Properties"};
};
