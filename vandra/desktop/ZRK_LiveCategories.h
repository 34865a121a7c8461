#pragma once
// The live categories of a run: the engine threads count every classified
// file into a slot of their own (one per thread, made on its first file of
// the run), and the window moves what the slots hold into its live
// classifier on its timer (Collect) and once more when the run has ended.
// So no engine thread ever waits for another to count a file, and the
// window waits at most for a slot that is counting one file; only the window
// changes the classifier.
//
// The category lock (a ZRK_Event used as a binary lock: Wait takes it, Set
// gives it back) guards the list of slots: a thread takes it to add its
// slot, the window to walk them. An object whose lock could not be made is
// not valid, and a run must not start then.
//
// Threads: Start, Collect and Reset on the window's thread between or
// during runs; GatherFile on any number of engine threads during a run.
// The classifier is borrowed.
#include "ZRK_Event.h"
#include "ZRK_Object.h"
#include "ZRK_StdMutex.h"
#include "analysis/WPQ_CategoryCounts.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ZRK_ClsClassifier;
class ZRK_FileTask;

class ZRK_LiveCategories : public ZRK_Object
{
  public:
    explicit ZRK_LiveCategories(ZRK_ClsClassifier* classifier);
    ~ZRK_LiveCategories() override;
    ZRK_LiveCategories(const ZRK_LiveCategories&) = delete;
    ZRK_LiveCategories& operator=(const ZRK_LiveCategories&) = delete;

    // A new run in categorize mode: the slots of the last run go (the
    // classifier is the caller's to empty). Not while engine threads count.
    void Start(uint32_t mode);
    // Counts one file task of the running run (an engine thread). 0 when no
    // slot could be made (the file is not counted).
    int GatherFile(ZRK_FileTask* task);
    // Moves every slot's counts into the classifier. 0 when memory ran out.
    int Collect();
    // Forgets the slots.
    void Reset();

  private:
    struct Slot {
        ZRK_StdMutex lock;
        WPQ_CategoryCounts counts ZRK_GUARDED_BY(lock);
    };
    Slot* SlotOfThisThread();

    ZRK_ClsClassifier* m_classifier;
    ZRK_Event m_lock{0, 0};
    std::vector<std::unique_ptr<Slot>> m_slots; // guarded by m_lock
    // Which run a thread's remembered slot belongs to.
    std::atomic<uint64_t> m_run{0};
};
