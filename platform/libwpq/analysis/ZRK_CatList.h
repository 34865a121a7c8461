#pragma once
// A list of categories, each a name with a file count and a byte count, in
// the order they were added: the rows of the hosts and users tables and of
// their pie charts. Item names are the category names.
//
// The list owns its records and deletes them with itself or on ClearAll. Not
// copyable (the records would be freed twice). One thread at a time.
#include "ZRK_List.h"
#include "ZRK_String.h"

#include <cstdint>

struct tagZRK_CAT_INFO {
    char name[ZRK_NAME_SIZE];
    uint32_t files;
    uint64_t space;
};

class ZRK_CatList : public ZRK_List<tagZRK_CAT_INFO*>
{
  public:
    ZRK_CatList() = default;
    ~ZRK_CatList() override { ClearAll(); }
    ZRK_CatList(const ZRK_CatList&) = delete;
    ZRK_CatList& operator=(const ZRK_CatList&) = delete;

    // Appends a category (the name cut to 259 bytes). 1, or 0 when memory ran out.
    int AddCategory(const char* name, uint32_t files, uint64_t space);
    // Deletes every category; 1.
    int ClearAll();
    // Prints the categories to standard output as a table: name, file count
    // and disk space, one row each in list order (names in the printable
    // form, so no byte of a name reaches the terminal as a control). 1.
    int Show() const;
};
