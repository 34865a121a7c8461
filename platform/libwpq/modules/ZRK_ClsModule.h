#pragma once
// A loaded classification module: its description, its top-level class
// groups, all its classes, and the tables that find the class of a file name
// fast (by exact name, by shell pattern, by extension).
//
// Ownership: the module owns its groups (which own their sub-groups) and its
// classes; groups only point at classes. Not copyable member-wise (that would
// free everything twice): CopyFrom makes a deep copy. No lock: one thread
// builds it, after which FindClass may be called from many threads at once.
#include "ZRK_List.h"
#include "ZRK_NameHashTable.h"
#include "modules/WPQ_KeyIndex.h"
#include "modules/WPQ_ModuleFile.h"
#include "modules/ZRK_ClsModuleInfo.h"
#include "rules/WPQ_FileView.h"
#include "rules/ZRK_SearchRuleFactory.h"

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ZRK_ClsClass;
class ZRK_ClsClassGroup;

class ZRK_ClsModule : public ZRK_ClsModuleInfo
{
  public:
    ZRK_ClsModule() = default;
    ~ZRK_ClsModule() override;
    ZRK_ClsModule(const ZRK_ClsModule&) = delete;
    ZRK_ClsModule& operator=(const ZRK_ClsModule&) = delete;

    // Reads a module file, replacing whatever the module held. On an error
    // the module is left empty, the error is reported at level 5, and
    // GetLoadMessage() names the file and the line; err gets the code.
    int Load(const char* file, uint32_t* err);
    // Builds the module from a parsed file (which has already been checked).
    int Build(const WPQ_ModuleFile& parsed, const char* file, uint32_t* err);
    // Makes this module a deep copy of source. 0 when memory runs out (the
    // module is then empty).
    int CopyFrom(const ZRK_ClsModule& source);
    // Empties groups, classes and tables; keeps the description.
    void ClearAll();

    // The description and the built structure agree: the description is
    // valid, class names are unique and every class lies in a group, a
    // manual module has classes, an automatic one by extension or user has
    // exactly one empty master group, one by date has no groups.
    int Validate() override;

    // Top level only; exact names; 0 for null or none.
    int GetClass(const char* name, ZRK_ClsClass** cls) const;
    int GetGroup(const char* name, ZRK_ClsClassGroup** group) const;

    // The class a file of this name belongs to: exact names first, then
    // patterns in file order, then the longest extension (so "a.tar.gz" is
    // tried as "tar.gz" before "gz"), then the longest extension of the name
    // without its version suffix ("libz.so.1.2.13" as "so",
    // WPQ_NameWithoutVersion); all without regard to ASCII case.
    // 0 when no class claims it.
    int FindClass(const char* fileName, ZRK_ClsClass** cls) const;
    // The class a file that no name claims belongs to by what it is: a
    // regular file with an execute bit (mode: its st_mode) goes to the class
    // of kind executable; otherwise a regular file whose first bytes are a
    // class's magic number (the longest that matches) goes to that class.
    // The contents are read (WPQ_FileContent: no link followed, no access
    // time changed) only when the module has magic numbers; a file that
    // cannot be read is claimed by none. 0 when no class claims it.
    int FindClassOfContent(const WPQ_FileView& file, uint32_t mode, ZRK_ClsClass** cls) const;
    // Whether FindClassOfContent can claim anything (the module has a class
    // of kind executable or magic numbers).
    bool HasContentClasses() const { return m_executableClass || !m_magics.empty(); }

    ZRK_List<ZRK_ClsClassGroup*>* GetGroupList() { return &m_groups; }
    const ZRK_List<ZRK_ClsClassGroup*>* GetGroupList() const { return &m_groups; }
    ZRK_List<ZRK_ClsClass*>* GetClassList() { return &m_classes; }
    const ZRK_List<ZRK_ClsClass*>* GetClassList() const { return &m_classes; }
    const std::string& GetLoadMessage() const { return m_loadMessage; }
    // The factory of the rules a module's classes are made of (every kind of
    // the catalogue); the module keeps it.
    ZRK_SearchRuleFactory* GetRuleFactory() { return &m_ruleFactory; }

  private:
    int BuildGroup(const WPQ_ModuleFile::GroupDef& def, ZRK_ClsClassGroup* parent, ZRK_ClsClassGroup** made);
    int AddClassEntry(ZRK_ClsClass* cls);
    int AddMatch(const std::string& text, bool isPattern, ZRK_ClsClass* cls);
    int AddMagic(const std::string& bytes, ZRK_ClsClass* cls);
    int FindExtension(const char* lower, size_t length, ZRK_ClsClass** cls) const;
    ZRK_ClsClassGroup* CopyGroup(const ZRK_ClsClassGroup* source, ZRK_ClsClassGroup* parent,
                                 const std::unordered_map<const ZRK_ClsClass*, ZRK_ClsClass*>& map);
    int Fail(uint32_t err, uint32_t* errOut);

    ZRK_List<ZRK_ClsClassGroup*> m_groups;
    ZRK_List<ZRK_ClsClass*> m_classes;
    ZRK_NameHashTable<ZRK_ClsClass*> m_classHash;
    // Lookups of FindClass, which runs once per file of a run: flat hashing of
    // the whole key (the byte-sum buckets of ZRK_NameHashTable put hundreds of
    // short extensions into a few long chains). The first entry of a key wins.
    WPQ_KeyIndex m_extensionIndex; // lower-case extension -> class
    WPQ_KeyIndex m_exactNameIndex; // lower-case file name -> class
    // Lengths (up to 255) of the exact names: most names skip their lookup.
    std::bitset<256> m_exactLengths;
    // What the tables were built from, kept so that CopyFrom can rebuild them.
    std::vector<std::pair<std::string, ZRK_ClsClass*>> m_extensions;
    std::vector<std::pair<std::string, ZRK_ClsClass*>> m_exactNames;
    std::vector<std::pair<std::string, ZRK_ClsClass*>> m_patterns;
    // Lower-case literal text before the first and after the last wildcard of
    // each pattern: most names fail these before the full match is tried.
    // A pattern in lower case and its literal ends, which rule most names
    // out before the pattern itself is matched.
    struct PatternEnds {
        std::string prefix, suffix, lower;
        std::bitset<256> lastBytes; // what a matching name can end with
        std::string inner;          // literal text every matching name holds
    };
    std::vector<PatternEnds> m_patternEnds;
    // What claims a file by its contents: the class of kind executable and
    // the magic numbers, longest first.
    ZRK_ClsClass* m_executableClass = nullptr;
    std::vector<std::pair<std::string, ZRK_ClsClass*>> m_magics;
    uint32_t m_nextGroupId = 1;
    std::string m_loadMessage;
    ZRK_SearchRuleFactory m_ruleFactory{nullptr, 0};
};
