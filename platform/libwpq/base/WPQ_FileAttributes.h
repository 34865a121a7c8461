#pragma once
// Display names of the file attribute bits (the bits and how a Linux file
// maps onto them are ZRK_FileAttributes.h).
#include "ZRK_FileAttributes.h"

#include <cstddef>
#include <cstdint>

// Every bit of the table in ZRK_FileAttributes.h.
constexpr uint32_t WPQ_ATTR_KNOWN = ZRK_ATTR_READONLY | ZRK_ATTR_HIDDEN | ZRK_ATTR_SYSTEM | ZRK_ATTR_DIRECTORY |
                                    ZRK_ATTR_ARCHIVE | ZRK_ATTR_SPARSE | ZRK_ATTR_REPARSE | ZRK_ATTR_COMPRESSED;

// Display name of one attribute bit ("Read-only", "Hidden", ...), or null.
const char* WPQ_GetFileAttributeName(uint32_t bit);
// The bit of an attribute name (exact display name), or 0xFFFFFFFF.
uint32_t WPQ_GetFileAttrubute(const char* name);
// The names of the bits set, joined with ", ", into buffer; 1 when it fit.
int WPQ_BuildAttributesText(uint32_t attributes, char* buffer, size_t size);
