/*
 * Turns a scanned file into a place in the report's results tree in two stages. ClassOf works out
 * a Placement, a module class or a text key, without touching the report; TargetOf then looks that
 * placement up in m_byClass or m_byKey and, the first time, lets MakeNode find or add the groups
 * and the class. The resulting target carries pointers to the tree nodes, which Count raises, and
 * to the live tallies, which CountLive raises. Both kinds of node lookups last until Reset.
 */
#include "engine/WPQ_ResultsBuilder.h"

#include "ZRK_String.h"
#include "base/WPQ_FileNames.h"
#include "base/WPQ_LocalTime.h"
#include "base/WPQ_OwnerNames.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "modules/ZRK_ClsModule.h"
#include "report/WPQ_FilePool.h"
#include "report/ZRK_ClsReport.h"

#include <cstring>

namespace
{

const char* const kUnknownGroup = "Unknown Files";
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Walks a group and its subgroups depth first and notes for each class the group names from the
// top level down. The path is shared by the whole recursion, so each call pops the name it pushed
// before it returns. A class listed in several groups keeps the path met first, because emplace
// does not replace an entry.
void CollectClassGroups(const ZRK_ClsClassGroup* group, std::vector<std::string>* path,
                        std::unordered_map<const ZRK_ClsClass*, std::vector<std::string>>* out)
{
    path->push_back(group->GetGroupName());
    for (auto* it = group->GetClassList()->GetHead(); it; it = it->GetNext())
        out->emplace(it->GetValue(), *path);
    for (auto* it = group->GetGroupList()->GetHead(); it; it = it->GetNext())
        CollectClassGroups(it->GetValue(), path, out);
    path->pop_back();
}

uint64_t DateOf(uint32_t mode, const WPQ_ScanEntry& e)
{
    switch (mode) {
    case ZRK_CLS_MODE_AUTO_CDATE: return e.fileDate.creationTime;
    case ZRK_CLS_MODE_AUTO_ADATE: return e.fileDate.lastAccessTime;
    // Modification time serves every mode other than the two above, which matches the default
    // branches in ClassOf and NodeForKey.
    default: return e.fileDate.modificationTime;
    }
}

} // namespace

WPQ_ResultsBuilder::WPQ_ResultsBuilder(const ZRK_ClsModule* module, ZRK_ClsReport* report)
    : m_module(module), m_report(report), m_mode(module->GetMode())
{
    std::vector<std::string> path;
    for (auto* it = module->GetGroupList()->GetHead(); it; it = it->GetNext())
        CollectClassGroups(it->GetValue(), &path, &m_classGroups);
    // The first top-level group is the master group; with no groups the name stays empty and
    // NodeForKey puts the classes at the top level.
    auto* first = module->GetGroupList()->GetHead();
    if (first) m_masterGroup = first->GetValue()->GetGroupName();
}

void WPQ_ResultsBuilder::ExtensionKey(const char* name, char* key, size_t size)
{
    // A version suffix is no extension: "libz.so.1.2.13" is "SO", "kubectl.1.31" has none.
    const size_t end = WPQ_NameWithoutVersion(name, strlen(name));
    // Only the part before the version suffix is searched: in "libz.so.1.2.13" that is "libz.so",
    // so the last dot is the one before "so".
    const char* dot = static_cast<const char*>(memrchr(name, '.', end));
    // A leading dot starts a hidden name and a trailing dot has no text after it, so ".profile"
    // and "notes." both give "NOEXT".
    if (!dot || dot == name || dot + 1 == name + end) {
        ZRK_StrnCpy(key, "NOEXT", size);
        return;
    }
    size_t i = 0;
    // Stops one short of size to leave space for the NUL, so a long extension is cut; size must be
    // at least 1.
    for (const char* p = dot + 1; p < name + end && i + 1 < size; ++p, ++i)
        key[i] = (*p >= 'a' && *p <= 'z') ? char(*p - 32) : *p;
    key[i] = 0;
}

void WPQ_ResultsBuilder::ClassOf(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, Placement* out) const
{
    // Both fields are reset first, since the caller may reuse the Placement and a class left from
    // the file before would win over the new key.
    out->moduleClass = nullptr;
    out->key[0] = 0;
    switch (m_mode) {
    case ZRK_CLS_MODE_MANUAL: {
        ZRK_ClsClass* cls = nullptr;
        // Contents are looked at only when no name matched, which spares opening most files that
        // the module knows by name.
        if (m_module->FindClass(entry.name, &cls) || ClassOfContent(dir, entry, &cls))
            out->moduleClass = cls;
        else
            ExtensionKey(entry.name, out->key, sizeof out->key);
        return;
    }
    case ZRK_CLS_MODE_AUTO_EXTENSION: ExtensionKey(entry.name, out->key, sizeof out->key); return;
    case ZRK_CLS_MODE_AUTO_USER: {
        // Files of one folder mostly share an owner: the last name is kept per thread.
        thread_local uint32_t lastUid = 0xFFFFFFFF;
        thread_local char lastName[260];
        if (entry.uid != lastUid) {
            WPQ_GetOwnerName(entry.uid, lastName, sizeof lastName);
            lastUid = entry.uid;
        }
        ZRK_StrnCpy(out->key, lastName, sizeof out->key);
        return;
    }
    default: {
        WPQ_LocalDate d = WPQ_GetLocalDate(DateOf(m_mode, entry));
        // The key holds the group and the class with a tab between them: March 2019 gives "2019",
        // a tab and "Mar-2019", which NodeForKey splits again.
        ZRK_Format(out->key, sizeof out->key, "%04d\t%s-%04d", d.year, kMonths[(d.month - 1) % 12], d.year);
        return;
    }
    }
}

// What the module says of a file no name claims, by its mode and contents
// (read from the folder the scanner holds open, else by its path).
int WPQ_ResultsBuilder::ClassOfContent(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, ZRK_ClsClass** cls) const
{
    if (!m_module->HasContentClasses()) return 0;
    WPQ_FileView view;
    WPQ_ViewOfEntry(dir, entry, &view);
    return m_module->FindClassOfContent(view, entry.mode, cls);
}

// Finds or adds every group on the path and then the class, each below the one before; an empty
// path puts the class directly under the module. On failure it returns 0 and the nodes already
// added stay in the report, where the next try finds them by name.
int WPQ_ResultsBuilder::MakeNode(const std::vector<std::string>& groupPath, const char* className, Node* node)
{
    ZRK_ClsResultsModule* root = m_report->GetResultsModule();
    ZRK_ClsResultsGroup* group = nullptr;
    node->groups.clear();
    for (const std::string& name : groupPath) {
        ZRK_ClsResultsGroup* next = nullptr;
        int found = group ? group->GetGroup(name.c_str(), &next) : root->GetGroup(name.c_str(), &next);
        if (!found) {
            int made = group ? group->AddGroup(name.c_str(), &next) : root->AddGroup(name.c_str(), &next);
            if (!made) return 0;
        }
        group = next;
        node->groups.push_back(group);
    }
    node->live.clear();
    ZRK_ClsResultsClass* cls = nullptr;
    int found = group ? group->GetClass(className, &cls) : root->GetClass(className, &cls);
    if (!found && !(group ? group->AddClass(className, &cls) : root->AddClass(className, &cls))) return 0;
    if (!cls->CreateFilePool(m_report->GetMemPool())) return 0;
    node->cls = cls;
    // Class first, then its groups from the top down, as CountLive adds.
    std::unique_ptr<LiveTally>& own = m_live[cls];
    // Tallies are keyed by the tree node's address, so classes in one group share that group's
    // tally. Each is allocated on its own, so the pointers in node->live survive a rehash of
    // m_live.
    if (!own) own = std::make_unique<LiveTally>();
    node->live.push_back(own.get());
    for (ZRK_ClsResultsGroup* g : node->groups) {
        std::unique_ptr<LiveTally>& tally = m_live[g];
        if (!tally) tally = std::make_unique<LiveTally>();
        node->live.push_back(tally.get());
    }
    return 1;
}

int WPQ_ResultsBuilder::NodeForModuleClass(const ZRK_ClsClass* cls, Node** node)
{
    auto it = m_byClass.find(cls);
    if (it != m_byClass.end()) {
        *node = &it->second;
        return 1;
    }
    Node made;
    auto groups = m_classGroups.find(cls);
    static const std::vector<std::string> kTop;
    // A class that no module group lists has no path and goes to the top level.
    if (!MakeNode(groups == m_classGroups.end() ? kTop : groups->second, cls->GetClassName(), &made)) return 0;
    *node = &m_byClass.emplace(cls, std::move(made)).first->second;
    return 1;
}

int WPQ_ResultsBuilder::NodeForKey(const char* key, Node** node)
{
    auto it = m_byKey.find(key);
    if (it != m_byKey.end()) {
        *node = &it->second;
        return 1;
    }
    // The node is stored only after MakeNode succeeded, so a failed attempt is not cached and the
    // next file with this key tries again.
    Node made;
    std::vector<std::string> groups;
    std::string className = key;
    switch (m_mode) {
    case ZRK_CLS_MODE_MANUAL: groups.push_back(kUnknownGroup); break;
    case ZRK_CLS_MODE_AUTO_EXTENSION:
    case ZRK_CLS_MODE_AUTO_USER:
        if (!m_masterGroup.empty()) groups.push_back(m_masterGroup);
        break;
    default: {
        // "2019", tab, "Mar-2019" becomes the group "2019" and the class "Mar-2019".
        size_t tab = className.find('\t');
        groups.push_back(className.substr(0, tab));
        className = className.substr(tab + 1);
        break;
    }
    }
    if (!MakeNode(groups, className.c_str(), &made)) return 0;
    *node = &m_byKey.emplace(key, std::move(made)).first->second;
    return 1;
}

tagWPQ_FILE_EX* WPQ_ResultsBuilder::MakeEntry(ZRK_MemPool* pool, const WPQ_ScanEntry& entry, uint64_t size)
{
    tagWPQ_FILE_EX fields{};
    fields.attributes = entry.attributes;
    fields.size = size;
    fields.fileDate = entry.fileDate;
    return WPQ_FilePool::MakeEntry(pool, fields, entry.name, entry.nameLength);
}

int WPQ_ResultsBuilder::TargetOf(const Placement& where, const Target** target)
{
    Node* node = nullptr;
    // The target handed out points into the map's own element; unordered_map keeps elements in
    // place when it grows, so threads may hold on to it while other targets are added.
    if (!(where.moduleClass ? NodeForModuleClass(where.moduleClass, &node) : NodeForKey(where.key, &node))) return 0;
    *target = node;
    return 1;
}

bool WPQ_ResultsBuilder::SamePlace(const Placement& a, const Placement& b)
{
    // Keys are compared only when neither placement has a module class, because ClassOf leaves the
    // key empty when it sets one.
    return a.moduleClass == b.moduleClass && (a.moduleClass || strcmp(a.key, b.key) == 0);
}

void WPQ_ResultsBuilder::Count(const Target& target, uint32_t files, uint64_t bytes)
{
    // Each counter is read and then written back, so two calls at once could lose an addition;
    // hence the report lock.
    target.cls->SetFileCount(target.cls->GetFileCount() + files);
    target.cls->SetTotalSize(target.cls->GetTotalSize() + bytes);
    for (ZRK_ClsResultsGroup* g : target.groups) {
        g->SetFileCount(g->GetFileCount() + files);
        g->SetTotalSize(g->GetTotalSize() + bytes);
    }
}

void WPQ_ResultsBuilder::CountModule(uint32_t files, uint64_t bytes)
{
    ZRK_ClsResultsModule* root = m_report->GetResultsModule();
    root->SetTotalFiles(root->GetTotalFiles() + files);
    root->SetTotalSpace(root->GetTotalSpace() + bytes);
}

void WPQ_ResultsBuilder::CountLive(const Target& target, uint32_t files, uint64_t bytes)
{
    for (LiveTally* tally : target.live) {
        // Relaxed order is enough because each number stands alone: no addition is lost, but a
        // reader may see the files of a batch before its bytes.
        tally->files.fetch_add(files, std::memory_order_relaxed);
        tally->bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
}

int WPQ_ResultsBuilder::GetLive(const void* node, uint32_t* files, uint64_t* bytes) const
{
    auto it = m_live.find(node);
    if (it == m_live.end()) return 0;
    // Either output may be null when the caller wants just one number.
    if (files) *files = it->second->files.load(std::memory_order_relaxed);
    if (bytes) *bytes = it->second->bytes.load(std::memory_order_relaxed);
    return 1;
}

void WPQ_ResultsBuilder::Reset()
{
    // Targets and tally pointers given out earlier dangle from here on, so no thread may still use
    // them. The class paths and the master group stay, since they come from the module and not
    // from the report.
    m_byClass.clear();
    m_byKey.clear();
    m_live.clear();
}
