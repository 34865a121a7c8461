#pragma once
// The plain fields of a data class described once, and read and written in
// its two forms: fields of a configuration object and attributes of an XML
// element. Texts are refused (never cut) when they do not fit their buffer;
// a read either takes every field or, on 0, changes nothing.
#include "ZRK_ConfigNode.h"

#include <cstddef>
#include <cstdint>

class ZRK_ConfigObj;
class ZRK_ConfigSink;
namespace pugi
{
class xml_node;
}

enum WPQ_FieldKind : uint8_t { WPQ_FIELD_U32, WPQ_FIELD_INT, WPQ_FIELD_U64, WPQ_FIELD_TEXT };

struct WPQ_FieldDesc {
    const char* key;
    WPQ_FieldKind kind;
    uint32_t size;            // buffer size of a text field
    void* (*addr)(void* obj); // the field inside the object
};

#define WPQ_FIELD(Class, key, kind, member)                                                                            \
    WPQ_FieldDesc                                                                                                      \
    {                                                                                                                  \
        key, kind, static_cast<uint32_t>(sizeof(static_cast<Class*>(nullptr)->member)),                                \
            [](void* o) -> void* { return &static_cast<Class*>(o)->member; }                                           \
    }

int WPQ_WriteFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, ZRK_ConfigObj* object);
int WPQ_WriteFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, ZRK_ConfigSink& sink);
int WPQ_ReadFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const ZRK_ConfigObj* object);
int WPQ_ReadFields(const WPQ_FieldDesc* fields, size_t count, void* obj, ZRK_ConfigNode object);
// The same from the children found already, one per field in the table's
// order (an empty node for a field the record lacks): a reader of a record
// that holds more than a table finds all its fields in one walk
// (ZRK_ConfigNode::FindEach), putting the table's keys (WPQ_TableKeys)
// among its other names.
int WPQ_ReadFoundFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const ZRK_ConfigNode* found);
void WPQ_TableKeys(const WPQ_FieldDesc* fields, size_t count, const char** keys);
int WPQ_ExportFields(const WPQ_FieldDesc* fields, size_t count, const void* obj, pugi::xml_node& element);
int WPQ_ImportFields(const WPQ_FieldDesc* fields, size_t count, void* obj, const pugi::xml_node& element);
