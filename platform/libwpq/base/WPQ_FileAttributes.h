#pragma once
// Display names of the file attribute bits in the words of a Linux user (the
// bits and how a Linux file maps onto them are ZRK_FileAttributes.h; the
// table of docs/FILE-ATTRIBUTES.md gives both), and the attributes that the
// attribute mode of the categories counts.
#include "ZRK_FileAttributes.h"

#include <cstddef>
#include <cstdint>

// Every bit of the table in ZRK_FileAttributes.h.
constexpr uint32_t WPQ_ATTR_KNOWN = ZRK_ATTR_READONLY | ZRK_ATTR_HIDDEN | ZRK_ATTR_SYSTEM | ZRK_ATTR_DIRECTORY |
                                    ZRK_ATTR_ARCHIVE | ZRK_ATTR_SPARSE | ZRK_ATTR_REPARSE | ZRK_ATTR_COMPRESSED |
                                    ZRK_ATTR_EXECUTABLE | ZRK_ATTR_SETID | ZRK_ATTR_HARDLINKED | ZRK_ATTR_IMMUTABLE |
                                    ZRK_ATTR_APPEND;
// The attributes a file is put in a category for ("Categorize By File
// Attributes"): what a Linux file has beside its kind. The kinds are left
// out: a regular file (every file but a few) and a directory say nothing,
// and the special-file bit is a symbolic link's too, which has its own.
constexpr uint32_t WPQ_ATTR_CATEGORIES = ZRK_ATTR_READONLY | ZRK_ATTR_HIDDEN | ZRK_ATTR_SPARSE | ZRK_ATTR_REPARSE |
                                         ZRK_ATTR_COMPRESSED | ZRK_ATTR_EXECUTABLE | ZRK_ATTR_SETID |
                                         ZRK_ATTR_HARDLINKED | ZRK_ATTR_IMMUTABLE | ZRK_ATTR_APPEND;

// Display name of one attribute bit ("Read-only", "Symbolic Link", ...), or null.
const char* WPQ_GetFileAttributeName(uint32_t bit);
// The bit of an attribute name (exact display name), or 0xFFFFFFFF.
uint32_t WPQ_GetFileAttrubute(const char* name);
// The names of the bits set, joined with ", ", into buffer; 1 when it fit.
int WPQ_BuildAttributesText(uint32_t attributes, char* buffer, size_t size);
