#pragma once
// Puts scanned files into the results tree of a report the way a
// classification plug-in (module) says:
// - a manual module: the class FindClass gives, else (no name claims the
//   file) the one FindClassOfContent gives, under the results groups that
//   mirror the module's groups; files no class claims go to the group
//   "Unknown Files", one class per extension (upper case, version suffix
//   left out; "NOEXT" for none);
// - by extension: one class per extension inside the module's master group;
// - by owner: one class per owner name inside the master group;
// - by creation, modification or last access date: one group per year
//   ("2019"), one class per month ("Mar-2019") in it.
// Groups and classes appear with their first file, so the tree holds no empty
// nodes and does not depend on the order in which files arrive.
//
// While a run goes on, the tree's own counters stay as they are (the run
// fills them once its threads have ended); what the run has placed so far is
// kept beside them, per class and group, in live tallies that any thread
// adds to and any thread reads (CountLive, GetLive).
//
// Threads: TargetOf, GetLive, Count and CountModule must be called under the
// caller's report lock (TargetOf and the counts change the report, GetLive
// reads the tallies' index); ClassOf, MakeEntry and CountLive may run on
// many threads at once (ClassOf only reads the module, CountLive adds to
// atomics).
#include "scan/WPQ_ScanEntry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class ZRK_ClsModule;
class ZRK_ClsClass;
class ZRK_ClsClassGroup;
class ZRK_ClsReport;
class ZRK_ClsResultsClass;
class ZRK_ClsResultsGroup;
class ZRK_MemPool;
struct tagWPQ_FILE_EX;

class WPQ_ResultsBuilder
{
  public:
    // Where a file goes before the report lock is taken: a module class, or a
    // key of an automatic plug-in (extension, owner, year and month).
    struct Placement {
        const ZRK_ClsClass* moduleClass = nullptr;
        char key[264];
    };

    // module and report are not owned and must outlive the builder.
    WPQ_ResultsBuilder(const ZRK_ClsModule* module, ZRK_ClsReport* report);
    WPQ_ResultsBuilder(const WPQ_ResultsBuilder&) = delete;
    WPQ_ResultsBuilder& operator=(const WPQ_ResultsBuilder&) = delete;

    // Where a file of that name, owner (uid) and times goes, in the folder
    // dir; a manual module may look at its mode and first bytes when no name
    // claims it (ZRK_ClsModule::FindClassOfContent). Thread-safe.
    void ClassOf(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, Placement* out) const;
    // The report entry of a scanned file holding size bytes (those the run
    // counts, WPQ_CountedSize), made in pool (WPQ_FilePool::MakeEntry says
    // which pools may serve); null when memory runs out. Thread-safe for
    // distinct pools. The caller sets its directory and owner ids.
    static tagWPQ_FILE_EX* MakeEntry(ZRK_MemPool* pool, const WPQ_ScanEntry& entry, uint64_t size);

    // Files and bytes a run has placed so far under one class or group.
    struct LiveTally {
        std::atomic<uint32_t> files{0};
        std::atomic<uint64_t> bytes{0};
    };
    // A class of the results tree and the groups above it, from the top level
    // down, with their live tallies (the class's first). Owned by the
    // builder; valid until Reset.
    struct Target {
        ZRK_ClsResultsClass* cls;
        std::vector<ZRK_ClsResultsGroup*> groups;
        std::vector<LiveTally*> live;
    };
    // The target of a placement, made (with its groups) on its first file.
    // 0 when memory runs out.
    int TargetOf(const Placement& where, const Target** target);
    // Two placements that lead to the same target.
    static bool SamePlace(const Placement& a, const Placement& b);
    // Adds linked files and their bytes to the counters of the target's class
    // and groups: once for many files, so that the counters are written once a
    // directory rather than once a file.
    static void Count(const Target& target, uint32_t files, uint64_t bytes);
    // The same for the module's totals.
    void CountModule(uint32_t files, uint64_t bytes);
    // Adds placed files to the live tallies of the target's class and groups.
    static void CountLive(const Target& target, uint32_t files, uint64_t bytes);
    // The live tally of a class or group of the tree (a ZRK_ClsResultsClass
    // or ZRK_ClsResultsGroup); 0 for a node no file has reached.
    int GetLive(const void* node, uint32_t* files, uint64_t* bytes) const;
    // Forgets the nodes made so far (the report was cleared).
    void Reset();

    // The extension key of a name: the text after the last '.' before its
    // version suffix (WPQ_NameWithoutVersion), upper case (ASCII), "NOEXT"
    // when there is none. Shared with the category classifier.
    static void ExtensionKey(const char* name, char* key, size_t size);

  private:
    using Node = Target;
    int ClassOfContent(const WPQ_ScanDir& dir, const WPQ_ScanEntry& entry, ZRK_ClsClass** cls) const;
    int NodeForModuleClass(const ZRK_ClsClass* cls, Node** node);
    int NodeForKey(const char* key, Node** node);
    int MakeNode(const std::vector<std::string>& groupPath, const char* className, Node* node);

    const ZRK_ClsModule* m_module;
    ZRK_ClsReport* m_report;
    uint32_t m_mode;
    std::string m_masterGroup;
    std::unordered_map<const ZRK_ClsClass*, std::vector<std::string>> m_classGroups;
    std::unordered_map<const ZRK_ClsClass*, Node> m_byClass;
    std::unordered_map<std::string, Node> m_byKey;
    std::unordered_map<const void*, std::unique_ptr<LiveTally>> m_live;
};
