#pragma once
// Reading the repeated children of a configuration object: the one walk that
// every Deserialize of the product data classes uses.
//
// The walks visit the direct children of obj named name in order and stop at
// the first callback that returns 0. A child of that name of the wrong kind (a
// plain field where an object is expected) is malformed input and fails the
// walk as well.
#include "ZRK_ConfigNode.h"
#include "ZRK_ConfigObj.h"

#include <cstdint>
#include <cstring>

template <class F> int WPQ_ForEachField(const ZRK_ConfigObj* obj, const char* name, F&& callback)
{
    if (!obj) return 0;
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        if (!field->HasName(name)) continue;
        if (field->AsConfigObj() || !callback(field)) return 0;
    }
    return 1;
}

template <class F> int WPQ_ForEachChildObj(const ZRK_ConfigObj* obj, const char* name, F&& callback)
{
    if (!obj) return 0;
    for (ZRK_Field* field = obj->GetFieldList()->GetHead(); field; field = field->GetNext()) {
        if (!field->HasName(name)) continue;
        ZRK_ConfigObj* child = field->AsConfigObj();
        if (!child || !callback(child)) return 0;
    }
    return 1;
}

inline int WPQ_ReadU32(const ZRK_Field* field, uint32_t* value)
{
    return field ? field->GetU32(value) : 0;
}

// A text value copied whole into buffer; 0 when it does not fit with its
// terminator or holds a NUL (a cut or split text could name something else).
inline int WPQ_ReadText(const ZRK_Field* field, char* buffer, uint32_t size)
{
    if (!field || !buffer || size == 0) return 0;
    const char* value = field->GetValue();
    uint32_t length = field->GetValueLength();
    if (length >= size || (value && memchr(value, 0, length))) return 0;
    if (length) memcpy(buffer, value, length);
    buffer[length] = '\0';
    return 1;
}

// The text of the first direct child of that name, whole (as WPQ_ReadText).
inline int WPQ_GetWholeText(const ZRK_ConfigObj* obj, const char* name, char* buffer, uint32_t size)
{
    ZRK_Field* field = nullptr;
    if (!obj || !obj->GetFieldByName(name, &field) || field->AsConfigObj()) return 0;
    return WPQ_ReadText(field, buffer, size);
}

// A text a record may lack, checked where it lies in field (the child that
// holds it; an empty node when the record has none): 1 with text null when
// there is none, 1 with the text when it fits size whole, 0 otherwise. A
// reader of several texts checks them all before it takes any.
inline int WPQ_CheckOptionalText(ZRK_ConfigNode field, uint32_t size, ZRK_ConfigNode::Text* text,
                                 ZRK_ConfigNode::NumberText* scratch)
{
    *text = {nullptr, 0};
    if (!field) return 1;
    ZRK_ConfigNode::Text value = field.GetValue(scratch);
    if (size == 0 || value.length >= size || memchr(value.data, 0, value.length)) return 0;
    *text = value;
    return 1;
}

// The same for the first child of that name.
inline int WPQ_FindOptionalText(ZRK_ConfigNode obj, const char* name, uint32_t size, ZRK_ConfigNode::Text* text,
                                ZRK_ConfigNode::NumberText* scratch)
{
    return WPQ_CheckOptionalText(obj.Find(name), size, text, scratch);
}

// Copies a text found by WPQ_FindOptionalText into its buffer, terminated;
// a missing one leaves the buffer (the record's default) as it is.
inline void WPQ_TakeOptionalText(ZRK_ConfigNode::Text text, char* buffer)
{
    if (!text.data) return;
    if (text.length) memcpy(buffer, text.data, text.length);
    buffer[text.length] = '\0';
}

// The same for a text a record may lack: 1 with buffer unchanged (the
// record's default stays) when there is no child of that name.
inline int WPQ_GetOptionalText(ZRK_ConfigNode obj, const char* name, char* buffer, uint32_t size)
{
    ZRK_ConfigNode::NumberText scratch;
    ZRK_ConfigNode::Text text;
    if (!WPQ_FindOptionalText(obj, name, buffer ? size : 0, &text, &scratch)) return 0;
    WPQ_TakeOptionalText(text, buffer);
    return 1;
}

inline int WPQ_GetOptionalText(const ZRK_ConfigObj* obj, const char* name, char* buffer, uint32_t size)
{
    return WPQ_GetOptionalText(ZRK_ConfigNode(obj), name, buffer, size);
}
