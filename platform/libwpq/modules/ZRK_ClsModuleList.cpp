/*
 * Fills an owning list of module descriptions from folders or a config object, and loads one full
 * module by name. The full route (LoadModules, LoadFolder) parses whole files and adds them
 * through AddModule; the header route (LoadModuleHeaders, ReadFolderHeaders) adds through AddInfo
 * and also keeps the file paths in m_unchecked. LoadModule looks in that map to decide between
 * loading the one described file and trying several. Both routes read the installed folder before
 * the user's, because a later module replaces an earlier one of the same name.
 */
#include "modules/ZRK_ClsModuleList.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "base/WPQ_Paths.h"
#include "modules/WPQ_ModuleFile.h"
#include "modules/ZRK_ClsModule.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <vector>

ZRK_ClsModuleList::~ZRK_ClsModuleList()
{
    ClearAll();
}

// Starts from an empty base list instead of copying the base, which would share the description
// pointers between two owners.
ZRK_ClsModuleList::ZRK_ClsModuleList(const ZRK_ClsModuleList& source) : ZRK_List<ZRK_ClsModuleInfo*>()
{
    if (!CopyItemsOf(source)) m_valid = 0;
}

ZRK_ClsModuleList& ZRK_ClsModuleList::operator=(const ZRK_ClsModuleList& source)
{
    // Without the self check, CopyItemsOf would clear the source before reading it.
    if (this != &source && !CopyItemsOf(source)) m_valid = 0;
    return *this;
}

int ZRK_ClsModuleList::CopyItemsOf(const ZRK_ClsModuleList& source)
{
    ClearAll();
    if (!ZRK_CopyValues(source, *this)) return 0;
    // The copy needs the unchecked paths too: without them LoadModule would take its descriptions
    // for checked ones and try just the file described last.
    m_unchecked = source.m_unchecked;
    return 1;
}

void ZRK_ClsModuleList::ClearAll()
{
    ZRK_DeleteValues(*this);
    m_unchecked.clear();
}

int ZRK_ClsModuleList::AddModule(const ZRK_ClsModuleInfo& info)
{
    // A module added whole replaces the files its name had.
    m_unchecked.erase(info.GetModuleName());
    return AddInfo(info);
}

// The new description is complete before the list is touched, so a failed allocation leaves the
// list as it was. The id is settled in order: the caller's own, else that of the same-named item,
// else one above the highest in use. With ids 1 and 4 listed, a new module without an id gets 5,
// and so does one that brings 4 under another name.
int ZRK_ClsModuleList::AddInfo(const ZRK_ClsModuleInfo& info)
{
    ZRK_ClsModuleInfo* copy = new (std::nothrow) ZRK_ClsModuleInfo();
    if (!copy) return 0;
    copy->SetInfo(info);
    uint32_t id = info.GetModuleId();
    Item* same = GetListItem(info.GetModuleName());
    if (id == 0xFFFFFFFF && same) id = same->GetId();
    Item* holder = id == 0xFFFFFFFF ? nullptr : GetListItem(id);
    if (id == 0xFFFFFFFF || (holder && holder != same)) {
        id = 1;
        for (auto* item = GetHead(); item; item = item->GetNext())
            if (item->GetId() != 0xFFFFFFFF && item->GetId() >= id) id = item->GetId() + 1;
    }
    copy->SetModuleId(id);
    if (same) {
        // info was last read above, so it may be the very description deleted here.
        delete same->GetValue();
        same->SetValue(copy);
        same->SetId(id);
        return 1;
    }
    if (AddItemToTail(copy, copy->GetModuleName(), id)) return 1;
    delete copy;
    return 0;
}

int ZRK_ClsModuleList::ListModuleFiles(const char* folder, int mustExist, std::vector<std::string>* files,
                                       uint32_t* err)
{
    files->clear();
    DIR* dir = folder ? opendir(folder) : nullptr;
    if (!dir) {
        // errno is saved at once, as the report call below may change it.
        int e = folder ? errno : EINVAL;
        if (e == ENOENT && !mustExist) return 1;
        if (err) *err = ZRK_ErrorFromErrno(e);
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                                  "ZRK_ClsModuleList::LoadFolder: cannot read %s (ERR:%" PRIu32 ")",
                                                  folder ? folder : "", ZRK_ErrorFromErrno(e));
        return 0;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        size_t len = strlen(entry->d_name);
        // The match is case-sensitive, and a file named just ".vcm" is passed over because
        // something must precede the suffix.
        if (len > 4 && strcmp(entry->d_name + len - 4, ".vcm") == 0) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // readdir gives no fixed order. Sorting makes it repeatable which of two files with one module
    // name wins and which ids are handed out.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        files->push_back(std::string(folder) + "/" + name);
    return 1;
}

namespace
{

// Whether a module file read for a list (whole or its header) may be listed;
// a refused one is reported with its file and line, or its reason and path.
bool Listable(const WPQ_ModuleFile& parsed, uint32_t code, ZRK_ClsModuleInfo& module, const std::string& path)
{
    // The parse result is tested first: after a failed parse the module is still blank, and its
    // empty file name would be taken for a path that is too long.
    const char* problem = code != ZRK_ERR_NONE              ? parsed.GetMessage().c_str()
                          : module.GetFileName()[0] == '\0' ? "the path of the module file is too long"
                          : !module.Validate()              ? "the module does not validate"
                                                            : nullptr;
    if (!problem) return true;
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsModuleList::LoadFolder: %s%s%s", problem,
                                              code != ZRK_ERR_NONE ? "" : " - ",
                                              code != ZRK_ERR_NONE ? "" : path.c_str());
    return false;
}

} // namespace

// Adds to what the list already holds and does not clear it, which lets LoadModules lay the user's
// folder over the installed one. When memory runs out, the modules added so far stay.
int ZRK_ClsModuleList::LoadFolder(const char* folder, int mustExist, uint32_t* refused, uint32_t* err)
{
    if (refused) *refused = 0;
    std::vector<std::string> files;
    if (!ListModuleFiles(folder, mustExist, &files, err)) return 0;
    for (const std::string& path : files) {
        // The whole file is checked; only its description is kept here.
        WPQ_ModuleFile parsed;
        uint32_t code = ZRK_ERR_NONE;
        ZRK_ClsModuleInfo module;
        if (parsed.ParseFile(path.c_str(), &code)) module.SetFromHeader(parsed.GetHeader(), path.c_str());
        if (!Listable(parsed, code, module, path)) {
            if (refused) ++*refused;
            continue;
        }
        if (!AddModule(module)) {
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsModuleList::LoadModules(const char* installedFolder, const char* userFolder, uint32_t* err)
{
    ClearAll();
    if (!LoadFolder(installedFolder, 0, nullptr, err)) return 0;
    return userFolder ? LoadFolder(userFolder, 0, nullptr, err) : 1;
}

int ZRK_ClsModuleList::ReadFolderHeaders(const char* folder, std::unordered_map<uint32_t, std::string>* idOwners,
                                         int* idsKnown, uint32_t* err)
{
    std::vector<std::string> files;
    if (!ListModuleFiles(folder, 0, &files, err)) return 0;
    for (const std::string& path : files) {
        WPQ_ModuleFile parsed;
        uint32_t code = ZRK_ERR_NONE;
        ZRK_ClsModuleInfo module;
        if (parsed.ParseHeaderFile(path.c_str(), &code)) module.SetFromHeader(parsed.GetHeader(), path.c_str());
        // The same checks and reports as LoadFolder, short of the body.
        if (!Listable(parsed, code, module, path)) continue;
        // An id is the header's own unless it is missing or another module's:
        // then it depends on which files load, which only the bodies tell.
        uint32_t id = parsed.GetHeader().id;
        // emplace keeps the first owner of an id. If one file gives id 7 to module A and a later
        // one gives 7 to B, the stored name is still A, the names differ and *idsKnown becomes 0.
        // A second file of A with id 7 passes.
        auto owner = idOwners->emplace(id, module.GetModuleName());
        if (id == 0xFFFFFFFF || owner.first->second != module.GetModuleName()) *idsKnown = 0;
        if (!AddInfo(module)) {
            if (err) *err = ZRK_ERR_NO_MEMORY;
            return 0;
        }
        m_unchecked[module.GetModuleName()].push_back(path);
    }
    return 1;
}

int ZRK_ClsModuleList::LoadModuleHeaders(const char* installedFolder, const char* userFolder, uint32_t* err)
{
    ClearAll();
    // Shared by both folders, since an id must be unique across the whole list.
    std::unordered_map<uint32_t, std::string> idOwners;
    int idsKnown = 1;
    for (const char* folder : {installedFolder, userFolder})
        if (folder && !ReadFolderHeaders(folder, &idOwners, &idsKnown, err)) return 0;
    if (idsKnown) return 1;
    // LoadModules clears the list first, so the header-only descriptions and their unchecked paths
    // are gone before the full read.
    return LoadModules(installedFolder, userFolder, err);
}

int ZRK_ClsModuleList::LoadModule(const char* name, ZRK_ClsModule* module, uint32_t* err) const
{
    ZRK_ClsModuleInfo* info = nullptr;
    if (!module || !GetModule(name, &info)) {
        if (err) *err = ZRK_ERR_NOT_FOUND;
        return 0;
    }
    auto unchecked = m_unchecked.find(name);
    if (unchecked == m_unchecked.end()) {
        if (!module->Load(info->GetFileName(), err)) return 0;
        // The list may have given the module another id than its file states, so the list's id is
        // put on the loaded module.
        module->SetModuleId(info->GetModuleId());
        return 1;
    }
    // A file refused for its body leaves the one read before it, as it would
    // have been left out of a list of checked modules; each file's id is its
    // header's (LoadModuleHeaders made sure of that).
    const std::vector<std::string>& files = unchecked->second;
    // Say the installed and the user's folder both have a file for one name: the user's was read
    // last and is tried first, and the installed one is loaded if that is refused.
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        if (module->Load(file->c_str(), err)) return 1;
    return 0;
}

int ZRK_ClsModuleList::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    for (auto* item = GetHead(); item; item = item->GetNext()) {
        ZRK_ConfigObj* child = obj->AddConfigObj("Module");
        if (!child || !item->GetValue()->Serialize(child)) return 0;
    }
    return 1;
}

// All or nothing: one child that cannot be read or added empties the list. A null obj is refused
// before the old contents are dropped. Children go through AddModule, so of two with one name the
// later stays, and missing ids are assigned.
int ZRK_ClsModuleList::Deserialize(ZRK_ConfigObj* obj)
{
    if (!obj) return 0;
    ClearAll();
    for (uint32_t i = 0; i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* child = field->AsConfigObj();
        // Fields of another kind or name are skipped, so obj may hold other data beside the
        // modules.
        if (!child || !field->GetName() || strcmp(field->GetName(), "Module") != 0) continue;
        ZRK_ClsModuleInfo info;
        if (!info.Deserialize(child) || !AddModule(info)) {
            ClearAll();
            return 0;
        }
    }
    return 1;
}

int ZRK_ClsModuleList::LoadPlugin(const char* name, ZRK_ClsModule* module, uint32_t* err)
{
    const char* plugin = PluginName(name);
    char installed[4096] = "", user[4096] = "";
    WPQ_Paths::GetModulesDir(installed, sizeof installed);
    WPQ_Paths::GetUserModulesDir(user, sizeof user);
    ZRK_ClsModuleList modules;
    uint32_t listErr = 0;
    if (!modules.LoadModuleHeaders(installed, user, &listErr)) {
        // A user folder that cannot be read must not stop a run: the installed modules serve.
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_WARNING, "user classification plugins not loaded (ERR:%lu)",
                                                  (unsigned long)listErr);
        // The failed header pass may have left entries behind; they go before the installed folder
        // is read in full. That folder must exist here, so a missing one is reported. If the
        // plug-in is then not in the list, LoadModule sets err.
        modules.ClearAll();
        modules.LoadFolder(installed, 1, nullptr, &listErr);
    }
    return modules.LoadModule(plugin, module, err);
}
