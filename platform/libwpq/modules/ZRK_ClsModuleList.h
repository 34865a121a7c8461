#pragma once
// The classification modules a program offers: one description per module,
// each list item named with the module name and carrying the module id as its
// item id (forms post the id, commands store the name).
//
// Ownership: the list owns the descriptions it holds; a copy is deep (its own
// descriptions). No lock.
#include "ZRK_List.h"
#include "base/WPQ_DefaultPlugin.h"
#include "modules/ZRK_ClsModuleInfo.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

    // LoadModules for a program that is about to load one module by name: only
    // the headers of the module files are read (a header with an error is
    // reported and skipped as LoadFolder does), so the list may name modules
    // whose body LoadModule then refuses. Ids are those LoadModules gives;
    // when the headers cannot tell them (a file without an id, one id in files
    // of two modules), the files are read in full as LoadModules does.
    // Not a list to show or store: the list of installed modules comes from
    // LoadModules.
    int LoadModuleHeaders(const char* installedFolder, const char* userFolder, uint32_t* err);

    // Loads the full module of that name from the file its description
    // names. 0 with err ZRK_ERR_NOT_FOUND when there is no such module. In a
    // list from LoadModuleHeaders the files of that name are tried from the
    // last one read back (a refused file is reported with its line, as
    // ZRK_ClsModule::Load does); when every one is refused, err is the code
    // of the last.
    int LoadModule(const char* name, ZRK_ClsModule* module, uint32_t* err) const;

    // The plug-in a command names (name empty or null: kDefaultPlugin) from
    // the installed modules and the user's (WPQ_Paths), for a run that needs
    // just that one: only module headers are read before it is loaded. A
    // user folder that cannot be read is reported at level 4 and the
    // installed modules serve. 0 with err when the plug-in cannot be loaded.
    static int LoadPlugin(const char* name, ZRK_ClsModule* module, uint32_t* err);
    static constexpr const char* kDefaultPlugin = WPQ_DEFAULT_PLUGIN;
    // The plug-in a command's plug-in name stands for: kDefaultPlugin for none.
    static const char* PluginName(const char* name) { return name && *name ? name : kDefaultPlugin; }

    // The descriptions as children "Module" of obj, and back (the list is
    // replaced). 1 on success.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

  private:
    int CopyItemsOf(const ZRK_ClsModuleList& source);
    // AddModule without forgetting the unchecked files of the name.
    int AddInfo(const ZRK_ClsModuleInfo& info);
    // The header pass of one folder: 0 for a folder that cannot be read.
    // idOwners collects the module name of each id, and *idsKnown is cleared
    // when a header gives no id or another module's.
    int ReadFolderHeaders(const char* folder, std::unordered_map<uint32_t, std::string>* idOwners, int* idsKnown,
                          uint32_t* err);
    // Every "*.vcm" file of the folder in name order; 0 (err set, reported)
    // when the folder cannot be read, 1 with nothing for a missing one unless
    // mustExist.
    static int ListModuleFiles(const char* folder, int mustExist, std::vector<std::string>* files, uint32_t* err);

    // From LoadModuleHeaders: by module name, the files whose header names
    // it, in the order read (the last one is the described one); their bodies
    // are not checked yet. Empty for a list of checked modules.
    std::unordered_map<std::string, std::vector<std::string>> m_unchecked;
};
