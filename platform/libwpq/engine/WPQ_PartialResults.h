#pragma once
// What one thread of a classification run has classified and not yet put
// into the report: its files by results class, the folders it named and its
// owners' totals. A thread fills its own object without a lock; once every
// thread of the run has ended, the run puts the objects into the report one
// after the other (MergeInto). So the report's lock is taken only when a
// thread meets a class or an owner for the first time, not once a folder:
// with many scanner threads that lock was where they queued.
//
// Threads: one thread fills an object; MergeInto runs under the report's
// lock once that thread has ended.
#include "engine/WPQ_ResultsBuilder.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ZRK_UserInfo;
struct tagWPQ_FILE_EX;

class WPQ_PartialResults
{
  public:
    using Target = WPQ_ResultsBuilder::Target;
    using Placement = WPQ_ResultsBuilder::Placement;

    WPQ_PartialResults() = default;
    WPQ_PartialResults(const WPQ_PartialResults&) = delete;
    WPQ_PartialResults& operator=(const WPQ_PartialResults&) = delete;

    // The target this thread was given for a placement, or null the first
    // time; Remember keeps the one the builder made (false: no memory, and
    // the next file asks the builder again).
    const Target* Find(const Placement& where) const;
    bool Remember(const Placement& where, const Target* target);

    // The place of a target's entries in this object (made on its first
    // use; kNoSlot when memory runs out), and Hold keeps a made entry (its
    // directory and owner ids set) there for the target's class. False when
    // memory runs out: the entry is not held.
    static constexpr size_t kNoSlot = ~size_t(0);
    size_t SlotOf(const Target* target);
    bool Hold(size_t slot, tagWPQ_FILE_EX* entry, uint64_t bytes);

    // A walked folder and the path id its files carry.
    bool NameDir(uint32_t id, const char* path, uint32_t length);

    // The report's owner record of uid as this thread found it before (null
    // the first time); RememberOwner keeps it. AddOwnerFile counts a file of
    // the owner.
    ZRK_UserInfo* FindOwner(uint32_t uid) const;
    bool RememberOwner(uint32_t uid, ZRK_UserInfo* user);
    void AddOwnerFile(uint32_t uid, uint64_t bytes);

    // The walked folders named so far, as (path id, path); the paths live
    // until Finish.
    void ListDirs(std::vector<std::pair<uint32_t, const char*>>* out) const;

    // What a merge could not put into the report (memory ran out): those
    // files are in no class and counted nowhere.
    struct Lost {
        uint32_t files = 0;
        uint64_t bytes = 0;
    };
    // Merging, once the thread that filled the object has ended, in three
    // steps. Reserve (under the report lock, objects one after the other)
    // makes room for the held files at the end of their classes; Place puts
    // them there and may run for several objects at once on several threads
    // (each fills its own room); Finish (under the report lock) raises the
    // classes', groups', module's and owners' counters by what was linked
    // and empties the object.
    Lost Reserve();
    void Place();
    void Finish(WPQ_ResultsBuilder* builder);

  private:
    struct Held {
        const Target* target;
        std::vector<tagWPQ_FILE_EX*> entries;
        uint64_t bytes; // of the entries
        size_t room;    // their first position in the class's pool
        size_t placed;  // how many of them are in the pool (at Finish)
    };
    struct Owner {
        ZRK_UserInfo* user;
        uint32_t files;
        uint64_t bytes;
    };
    struct Dir {
        uint32_t id;
        uint32_t offset; // of its path in m_dirPaths
    };

    std::unordered_map<const ZRK_ClsClass*, const Target*> m_byClass;
    std::unordered_map<std::string, const Target*> m_byKey;
    std::unordered_map<const Target*, size_t> m_heldIndex; // target -> m_held position
    std::vector<Held> m_held;
    std::vector<Dir> m_dirs;
    std::string m_dirPaths; // the paths of m_dirs, each ended by a NUL
    std::unordered_map<uint32_t, Owner> m_owners;
};
