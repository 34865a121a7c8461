#pragma once
// The classification modules a program offers: one description per module,
// each list item named with the module name and carrying the module id as its
// item id (forms post the id, commands store the name).
//
// Ownership: the list owns the descriptions it holds; a copy is deep (its own
// descriptions). No lock.
#include "ZRK_ClsModuleInfo.h"
#include "ZRK_List.h"

#include <cstdint>

class ZRK_ClsModule;
class ZRK_ConfigObj;

class ZRK_ClsModuleList : public ZRK_List<ZRK_ClsModuleInfo*>
{
  public:
    ZRK_ClsModuleList() = default;
    ~ZRK_ClsModuleList() override;
    ZRK_ClsModuleList(const ZRK_ClsModuleList& source);
    ZRK_ClsModuleList& operator=(const ZRK_ClsModuleList& source);

    int GetModule(const char* name, ZRK_ClsModuleInfo** info) const { return name ? GetItem(name, info) : 0; }
    int IsModuleExists(const char* name) const
    {
        ZRK_ClsModuleInfo* info = nullptr;
        return GetModule(name, &info);
    }

    // Deletes every description and empties the list.
    void ClearAll();
    // Adds a copy of info. A module of the same name is replaced in place
    // (keeping its id unless info brings its own); an id that is missing or
    // taken by another module gets the next free id. 1 on success.
    int AddModule(const ZRK_ClsModuleInfo& info);

    // Reads every "*.vcm" file of the folder in name order and adds the
    // modules that parse and validate; a file with an error is reported at
    // level 5 with its file and line and skipped. A missing folder adds
    // nothing and succeeds when mustExist is 0. Returns 1 unless the folder
    // cannot be read; *refused (when not null) gets the number of refused
    // files.
    int LoadFolder(const char* folder, int mustExist, uint32_t* refused, uint32_t* err);
    // The modules of the installation folder, then those of the user's
    // folder (which replace installed modules of the same name).
    int LoadModules(const char* installedFolder, const char* userFolder, uint32_t* err);

    // Loads the full module of that name from the file its description
    // names. 0 with err ZRK_ERR_NOT_FOUND when there is no such module.
    int LoadModule(const char* name, ZRK_ClsModule* module, uint32_t* err) const;

    // The descriptions as children "Module" of obj, and back (the list is
    // replaced). 1 on success.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    int CopyItemsOf(const ZRK_ClsModuleList& source);
};
