/*
 * Turns a parsed module file into groups, classes and lookup tables, and finds the class of a file
 * from those tables. Load parses and passes on to Build, which clears the module, walks the group
 * definitions recursively and then validates; CopyFrom refills the tables through the same
 * AddMatch and AddMagic. A failure in any of the three goes through Fail, which empties the
 * module, so a half-built object must either hang in m_groups or m_classes or be deleted on the
 * spot. m_patterns and m_patternEnds are parallel: index i means the same pattern in both.
 */
#include "modules/ZRK_ClsModule.h"

#include "ZRK_Error.h"
#include "ZRK_OwnedValues.h"
#include "ZRK_Report.h"
#include "base/WPQ_FileNames.h"
#include "base/WPQ_Glob.h"
#include "modules/ZRK_ClsClass.h"
#include "modules/ZRK_ClsClassGroup.h"
#include "rules/WPQ_FileContent.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unordered_set>

namespace
{

// Folds only A to Z, whatever the locale, so UTF-8 bytes above 127 stay as they are. FindClass
// folds file names in the same way; the two must agree or keys stop matching.
std::string LowerAscii(const char* text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Every class name of the group and its sub-groups, in one walk.
void CollectClassNames(const ZRK_ClsClassGroup* group, std::unordered_set<std::string_view>* names)
{
    // The views point at text held by the list items, so the set must not outlive the groups.
    for (auto* item = group->GetClassList()->GetHead(); item; item = item->GetNext())
        if (item->GetName()) names->insert(item->GetName());
    for (auto* item = group->GetGroupList()->GetHead(); item; item = item->GetNext())
        CollectClassNames(item->GetValue(), names);
}

} // namespace

ZRK_ClsModule::~ZRK_ClsModule()
{
    ClearAll();
}

void ZRK_ClsModule::ClearAll()
{
    // The tables below hold plain pointers to these classes, so they must be emptied together with
    // the list. m_loadMessage is left alone, which lets Load and Build set it before they call
    // Fail.
    ZRK_DeleteValues(m_groups);
    ZRK_DeleteValues(m_classes);
    m_classHash = ZRK_NameHashTable<ZRK_ClsClass*>();
    m_extensionIndex.Clear();
    m_exactNameIndex.Clear();
    m_exactLengths.reset();
    m_extensions.clear();
    m_exactNames.clear();
    m_patterns.clear();
    m_patternEnds.clear();
    m_executableClass = nullptr;
    m_magics.clear();
    m_nextGroupId = 1;
}

int ZRK_ClsModule::Fail(uint32_t err, uint32_t* errOut)
{
    ClearAll();
    if (errOut) *errOut = err;
    return 0;
}

int ZRK_ClsModule::Load(const char* file, uint32_t* err)
{
    WPQ_ModuleFile parsed;
    uint32_t code = ZRK_ERR_NONE;
    if (!parsed.ParseFile(file, &code)) {
        m_loadMessage = parsed.GetMessage();
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ClsModule::Load: %s", m_loadMessage.c_str());
        return Fail(code, err);
    }
    return Build(parsed, file, err);
}

int ZRK_ClsModule::Build(const WPQ_ModuleFile& parsed, const char* file, uint32_t* err)
{
    ClearAll();
    m_loadMessage.clear();
    SetFromHeader(parsed.GetHeader(), file);
    for (const WPQ_ModuleFile::GroupDef& def : parsed.GetGroups()) {
        ZRK_ClsClassGroup* group = nullptr;
        // A failed BuildGroup still hands back what it made, so the delete below frees the partial
        // tree. Its classes are already in m_classes and are freed by Fail.
        if (!BuildGroup(def, nullptr, &group) ||
            !m_groups.AddItemToTail(group, group->GetGroupName(), group->GetGroupId())) {
            delete group;
            m_loadMessage = "out of memory while building the module";
            return Fail(ZRK_ERR_NO_MEMORY, err);
        }
    }
    if (!Validate()) {
        m_loadMessage = std::string(file ? file : "") + ": the module does not validate";
        return Fail(ZRK_ERR_BAD_FORMAT, err);
    }
    if (err) *err = ZRK_ERR_NONE;
    return 1;
}

// Can fail halfway: if the hash table refuses the class, it is already in m_classes and ClearAll
// will delete it. Callers therefore look the id up in the list before they delete the class
// themselves.
int ZRK_ClsModule::AddClassEntry(ZRK_ClsClass* cls)
{
    if (!m_classes.AddItemToTail(cls, cls->GetClassName(), cls->GetClassId())) return 0;
    if (!m_classHash.AddItem(cls, cls->GetClassName())) return 0;
    cls->SetHashed(1);
    return 1;
}

int ZRK_ClsModule::AddMatch(const std::string& text, bool isPattern, ZRK_ClsClass* cls)
{
    // An exception between the two pattern pushes leaves the parallel vectors unequal; callers
    // must answer 0 by failing the whole build or copy, which clears both.
    try {
        if (!isPattern) {
            m_extensions.emplace_back(text, cls);
            m_extensionIndex.Add(text, cls);
            return 1;
        }
        std::string lower = LowerAscii(text.c_str());
        if (WPQ_Glob::HasWildcard(text.c_str())) {
            m_patterns.emplace_back(text, cls);
            // For "test_*.py" both searches stop at index 5, giving the prefix "test_" and the
            // suffix ".py".
            size_t first = lower.find_first_of("*?[");
            size_t last = lower.find_last_of("*?]");
            // A "]" can be literal only outside a set; ends stop at any wildcard.
            m_patternEnds.push_back(
                {lower.substr(0, first), lower.substr(last + 1), lower, {}, WPQ_Glob::LongestLiteral(lower.c_str())});
            WPQ_Glob::LastBytes(lower.c_str(), &m_patternEnds.back().lastBytes);
            return 1;
        }
        // A pattern without wildcards is just a file name, so it goes to the hashed index and not
        // into the list that FindClass scans in order.
        m_exactNames.emplace_back(lower, cls);
        m_exactNameIndex.Add(lower, cls);
        // Names of 255 bytes and more share the last bit; FindClass must cap the length in the
        // same way.
        m_exactLengths.set(lower.size() < 255 ? lower.size() : 255);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ZRK_ClsModule::AddMagic(const std::string& bytes, ZRK_ClsClass* cls)
{
    try {
        // Longest first, so that the most specific number decides.
        auto at = m_magics.begin();
        // With >= a new number goes behind those of equal length, so the earlier one wins a tie:
        // adding 4 bytes to lengths 4, 2 puts it between them.
        while (at != m_magics.end() && at->first.size() >= bytes.size())
            ++at;
        m_magics.emplace(at, bytes, cls);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int ZRK_ClsModule::BuildGroup(const WPQ_ModuleFile::GroupDef& def, ZRK_ClsClassGroup* parent, ZRK_ClsClassGroup** made)
{
    // The number is taken before the sub-groups are built, so a parent has a lower id than its
    // descendants. The pointer is handed out before any step can fail so that the caller can
    // delete a partial group.
    ZRK_ClsClassGroup* group = new (std::nothrow) ZRK_ClsClassGroup(def.name.c_str(), m_nextGroupId++, parent);
    *made = group;
    if (!group) return 0;
    for (const WPQ_ModuleFile::ClassDef& c : def.classes) {
        // Ids run from 1 across the whole module, not per group, as m_classes collects the classes
        // of every group.
        ZRK_ClsClass* cls = new (std::nothrow) ZRK_ClsClass(c.name.c_str(), m_classes.Count() + 1);
        if (!cls || !cls->GetClassName()) {
            delete cls;
            return 0;
        }
        if (!AddClassEntry(cls)) {
            if (!m_classes.GetListItem(cls->GetClassId())) delete cls;
            return 0;
        }
        // No delete on failure from here on: the class belongs to m_classes now.
        if (!group->AddClass(cls)) return 0;
        cls->SetRuleSource(c.extensions, c.patterns);
        if (!cls->IsValidObject()) return 0;
        for (const std::string& e : c.extensions)
            if (!AddMatch(e, false, cls)) return 0;
        for (const std::string& p : c.patterns)
            if (!AddMatch(p, true, cls)) return 0;
        if (c.executable) m_executableClass = cls;
        for (const std::string& m : c.magics)
            if (!AddMagic(m, cls)) return 0;
    }
    for (const WPQ_ModuleFile::GroupDef& sub : def.groups) {
        ZRK_ClsClassGroup* child = nullptr;
        if (!BuildGroup(sub, group, &child)) {
            delete child;
            return 0;
        }
        // AddGroup has already deleted the child when it returns 0.
        if (!group->AddGroup(child)) return 0;
    }
    return 1;
}

ZRK_ClsClassGroup* ZRK_ClsModule::CopyGroup(const ZRK_ClsClassGroup* source, ZRK_ClsClassGroup* parent,
                                            const std::unordered_map<const ZRK_ClsClass*, ZRK_ClsClass*>& map)
{
    ZRK_ClsClassGroup* group =
        new (std::nothrow) ZRK_ClsClassGroup(source->GetGroupName(), source->GetGroupId(), parent);
    if (!group) return nullptr;
    for (auto* item = source->GetClassList()->GetHead(); item; item = item->GetNext()) {
        auto found = map.find(item->GetValue());
        ZRK_ClsClass* mapped = found == map.end() ? nullptr : found->second;
        // Group copies must point at the copied classes; a class missing from the map fails the
        // copy, since the old pointer would dangle once the source is gone. Deleting the group
        // also frees the sub-groups attached so far.
        if (!mapped || !group->AddClass(mapped)) {
            delete group;
            return nullptr;
        }
    }
    for (auto* item = source->GetGroupList()->GetHead(); item; item = item->GetNext()) {
        ZRK_ClsClassGroup* child = CopyGroup(item->GetValue(), group, map);
        if (!child || !group->AddGroup(child)) {
            delete group;
            return nullptr;
        }
    }
    return group;
}

int ZRK_ClsModule::CopyFrom(const ZRK_ClsModule& source)
{
    // Without this test ClearAll would destroy the source before it is read.
    if (this == &source) return 1;
    ClearAll();
    SetInfo(source);
    m_loadMessage = source.m_loadMessage;
    std::unordered_map<const ZRK_ClsClass*, ZRK_ClsClass*> map;
    // Classes come first because the groups and tables below are translated through the map of old
    // to new pointers.
    for (auto* item = source.m_classes.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsClass* copy = new (std::nothrow) ZRK_ClsClass(*item->GetValue());
        if (!copy || !AddClassEntry(copy)) {
            if (copy && !m_classes.GetListItem(copy->GetClassId())) delete copy;
            return Fail(ZRK_ERR_NO_MEMORY, nullptr);
        }
        map.emplace(item->GetValue(), copy);
    }
    auto lookup = [&map](ZRK_ClsClass* old) { return map.at(old); };
    for (auto* item = source.m_groups.GetHead(); item; item = item->GetNext()) {
        ZRK_ClsClassGroup* group = CopyGroup(item->GetValue(), nullptr, map);
        if (!group || !m_groups.AddItemToTail(group, group->GetGroupName(), group->GetGroupId())) {
            delete group;
            return Fail(ZRK_ERR_NO_MEMORY, nullptr);
        }
    }
    for (const auto& e : source.m_extensions)
        if (!AddMatch(e.first, false, lookup(e.second))) return Fail(ZRK_ERR_NO_MEMORY, nullptr);
    // Passed as patterns on purpose: these texts have no wildcard, so AddMatch puts them back
    // among the exact names. Replaying each vector in its order also keeps which entry wins for
    // duplicate keys.
    for (const auto& e : source.m_exactNames)
        if (!AddMatch(e.first, true, lookup(e.second))) return Fail(ZRK_ERR_NO_MEMORY, nullptr);
    for (const auto& e : source.m_patterns)
        if (!AddMatch(e.first, true, lookup(e.second))) return Fail(ZRK_ERR_NO_MEMORY, nullptr);
    for (const auto& e : source.m_magics)
        if (!AddMagic(e.first, lookup(e.second))) return Fail(ZRK_ERR_NO_MEMORY, nullptr);
    m_executableClass = source.m_executableClass ? lookup(source.m_executableClass) : nullptr;
    m_nextGroupId = source.m_nextGroupId;
    return 1;
}

int ZRK_ClsModule::Validate()
{
    if (!ZRK_ClsModuleInfo::Validate()) return 0;
    // Collecting the names once costs one walk of the tree; calling IsClassInGroup for 300 classes
    // would cost up to 300 walks.
    std::unordered_set<std::string_view> inGroups;
    for (auto* g = m_groups.GetHead(); g; g = g->GetNext())
        CollectClassNames(g->GetValue(), &inGroups);
    std::unordered_set<std::string_view> names;
    for (auto* item = m_classes.GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetValue()->GetClassName();
        if (!name || !names.insert(name).second || inGroups.count(name) == 0) return 0;
    }
    switch (GetMode()) {
    case ZRK_CLS_MODE_MANUAL: return m_classes.Count() > 0 ? 1 : 0;
    case ZRK_CLS_MODE_AUTO_EXTENSION:
    case ZRK_CLS_MODE_AUTO_USER: {
        ZRK_ClsClassGroup* master = nullptr;
        if (m_groups.Count() != 1 || !m_groups.GetHeadItem(&master)) return 0;
        return master->GetTotalClassCount() == 0 && master->GetGroupCount() == 0 ? 1 : 0;
    }
    default: return m_groups.Count() == 0 && m_classes.Count() == 0 ? 1 : 0;
    }
}

int ZRK_ClsModule::GetClass(const char* name, ZRK_ClsClass** cls) const
{
    return name ? m_classes.GetItem(name, cls) : 0;
}

int ZRK_ClsModule::GetGroup(const char* name, ZRK_ClsClassGroup** group) const
{
    return name ? m_groups.GetItem(name, group) : 0;
}

int ZRK_ClsModule::FindClass(const char* fileName, ZRK_ClsClass** cls) const
{
    if (!fileName || !fileName[0]) return 0;
    char lower[ZRK_NAME_SIZE];
    size_t n = 0;
    for (; fileName[n] && n < sizeof(lower) - 1; ++n) {
        char c = fileName[n];
        lower[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (fileName[n]) return 0; // longer than any file name can be
    lower[n] = '\0';
    if (m_exactLengths.test(n < 255 ? n : 255)) {
        if (ZRK_ClsClass* found = m_exactNameIndex.Find(std::string_view(lower, n))) {
            *cls = found;
            return 1;
        }
    }
    for (size_t i = 0; i < m_patterns.size(); ++i) {
        const PatternEnds& ends = m_patternEnds[i];
        // The length test also keeps prefix and suffix from overlapping: "ab*ba" needs 4 bytes, so
        // "aba" is dropped here although it starts and ends correctly. It also keeps the suffix
        // comparison below from starting before the buffer. Index n - 1 is valid because empty
        // names returned at the top.
        if (ends.prefix.size() + ends.suffix.size() > n ||
            lower[0] != (ends.prefix.empty() ? lower[0] : ends.prefix[0]) ||
            !ends.lastBytes.test(static_cast<unsigned char>(lower[n - 1])))
            continue;
        if (ends.prefix.compare(0, ends.prefix.size(), lower, ends.prefix.size()) != 0 ||
            ends.suffix.compare(0, ends.suffix.size(), lower + n - ends.suffix.size(), ends.suffix.size()) != 0 ||
            std::string_view(lower, n).find(ends.inner) == std::string_view::npos)
            continue;
        // The tests above only rule names out; this match decides, and the first pattern that
        // passes wins.
        if (WPQ_Glob::Match(ends.lower.c_str(), lower)) {
            *cls = m_patterns[i].second;
            return 1;
        }
    }
    if (FindExtension(lower, n, cls)) return 1;
    const size_t bare = WPQ_NameWithoutVersion(lower, n);
    // For "libz.so.1.2.13" the first search tries "so.1.2.13", "1.2.13", "2.13" and "13"; bare is
    // then 7 and "libz.so" yields "so". When bare equals n there is no suffix to drop and a second
    // search would repeat the first.
    return bare < n && FindExtension(lower, bare, cls);
}

// The class of the longest extension of the first length bytes of a
// lower-case name. A leading dot marks a hidden file, not an extension.
int ZRK_ClsModule::FindExtension(const char* lower, size_t length, ZRK_ClsClass** cls) const
{
    // Going left to right tries the longest extension first: in "a.tar.gz" the dot at 1 gives 8 -
    // 1 - 1 = 6 bytes, "tar.gz", and the dot at 5 gives "gz". The upper bound skips a final dot,
    // so the key is never empty.
    for (size_t i = 1; i + 1 < length; ++i)
        if (lower[i] == '.') {
            if (ZRK_ClsClass* found = m_extensionIndex.Find(std::string_view(lower + i + 1, length - i - 1))) {
                *cls = found;
                return 1;
            }
        }
    return 0;
}

int ZRK_ClsModule::FindClassOfContent(const WPQ_FileView& file, uint32_t mode, ZRK_ClsClass** cls) const
{
    if (!S_ISREG(mode)) return 0;
    if (m_executableClass && (mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        *cls = m_executableClass;
        return 1;
    }
    // The last entry is the shortest, so a smaller file can match nothing and is not even opened.
    if (m_magics.empty() || file.size < m_magics.back().first.size()) return 0;
    char head[16];
    WPQ_FileContent content(file);
    uint32_t err = 0;
    if (content.Open(&err) != 1) return 0;
    // No more than the file holds: a short file is then read in one call,
    // not a second one that only finds its end.
    const size_t wanted = size_t(std::min<uint64_t>({m_magics.front().first.size(), sizeof head, content.GetSize()}));
    long got = content.ReadAt(head, wanted, 0, &err);
    // Only numbers that fit in the bytes read are compared: with 5 bytes read, one of 8 is passed
    // over. The signed comparison makes a negative count match nothing.
    for (const auto& magic : m_magics)
        if (got >= long(magic.first.size()) && memcmp(head, magic.first.data(), magic.first.size()) == 0) {
            *cls = magic.second;
            return 1;
        }
    return 0;
}
