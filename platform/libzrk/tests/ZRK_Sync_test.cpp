// Mutex, event and semaphore wrappers over the platform objects, used from
// several threads, and their failure when the platform object cannot be made.
#include "ZRK_Event.h"
#include "ZRK_Mutex.h"
#include "ZRK_Report.h"
#include "ZRK_Semaphore.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

using zrktest::ElapsedMs;

} // namespace

// The event is made auto-reset and clear, so the first wait has nothing to take and must run its
// full time.
TEST(SyncEvent, TimesOutThenPassesOnceSet)
{
    ZRK_Event event(0, 0);
    ASSERT_TRUE(ZRK_IsCreated(&event));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(event.Wait(100), ZRK_WAIT_TIMEOUT);
    long waited = ElapsedMs(start);
    // The lower bound shows that the wait really blocked for its 100 ms; the upper one is loose so
    // that a busy machine does not fail the test.
    EXPECT_GE(waited, 100);
    EXPECT_LT(waited, 2000);

    EXPECT_EQ(event.Set(), 1);
    EXPECT_EQ(event.Wait(100), ZRK_WAIT_OK);
    EXPECT_EQ(event.Wait(0), ZRK_WAIT_TIMEOUT) << "an auto-reset event lets one wait pass per Set";
}

TEST(SyncEvent, ManualResetStaysSetUntilReset)
{
    ZRK_Event event(1, 1);
    EXPECT_EQ(event.IsSet(), 1);
    // Two zero waits in a row pass because a wait does not use up a manual-reset event; only Reset
    // clears it.
    EXPECT_EQ(event.Wait(0), ZRK_WAIT_OK);
    EXPECT_EQ(event.Wait(0), ZRK_WAIT_OK);
    EXPECT_EQ(event.Reset(), 1);
    EXPECT_EQ(event.IsSet(), 0);
    EXPECT_EQ(event.Wait(10), ZRK_WAIT_TIMEOUT);
}

TEST(SyncEvent, SetFromAnotherThreadWakesEveryWaiterOfManualEvent)
{
    ZRK_Event event(1, 0);
    // Atomic because the four waiters may raise it at the same moment.
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(ZRK_INFINITE) == ZRK_WAIT_OK) ++woken;
        });
    // Gives the threads time to block in Wait, so that Set has waiters to wake. The result does
    // not hang on it: a thread that arrives late finds the event still set and passes too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(woken.load(), 4);
}

TEST(SyncMutex, ExcludesOtherThreadsAndTimesOut)
{
    ZRK_Mutex mutex;
    ASSERT_TRUE(ZRK_IsCreated(&mutex));
    ASSERT_EQ(mutex.Lock(ZRK_INFINITE), 1);
    // The holder is now two levels deep, which is why two Unlock calls succeed further down and
    // the third answers 0.
    EXPECT_EQ(mutex.Lock(0), 1) << "the holder may lock again";

    // -1 is neither of the answers 0 and 1 checked below, so a result that was never written
    // cannot pass for a real one.
    int otherLock = -1, otherUnlock = -1;
    std::thread other([&] {
        // Unlock is tried first, while the test's own thread still holds the mutex. Had it wrongly
        // released a level, the balanced Unlock calls below would come out one short.
        otherUnlock = mutex.Unlock();
        otherLock = mutex.Lock(50);
    });
    other.join();
    EXPECT_EQ(otherUnlock, 0) << "a thread that does not hold the mutex cannot release it";
    EXPECT_EQ(otherLock, 0);

    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 0) << "released as often as locked";

    // A fresh thread shows that the two releases really freed the mutex, which the return values
    // alone do not prove. It unlocks only what it managed to lock.
    std::thread again([&] {
        otherLock = mutex.Lock(1000);
        if (otherLock) mutex.Unlock();
    });
    again.join();
    EXPECT_EQ(otherLock, 1);
}

TEST(SyncMutex, GuardsACounterAcrossThreads)
{
    ZRK_Mutex mutex;
    long counter = 0; // deliberately plain: only the mutex protects it
    std::vector<std::thread> threads;
    // Four threads of 2000 rounds must give exactly 8000; two increments that overlap would lose
    // one and leave the sum short.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // Inside the lambda a failed ASSERT leaves only that thread's function, so the
                // counter is not touched without the lock and the other threads carry on.
                ASSERT_EQ(mutex.Lock(ZRK_INFINITE), 1);
                ++counter;
                mutex.Unlock();
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(SyncSemaphore, CountsAndRefusesPastItsMaximum)
{
    // Starting at 1 of 2, the first Release reaches 2 and the second is refused without changing
    // the count. Two waits then drain it and the third has to time out.
    ZRK_Semaphore semaphore(1, 2);
    ASSERT_TRUE(ZRK_IsCreated(&semaphore));
    EXPECT_EQ(semaphore.Release(), 1);
    EXPECT_EQ(semaphore.Release(), 0) << "the count may not pass its maximum";
    EXPECT_EQ(semaphore.GetCount(), 2u);
    EXPECT_EQ(semaphore.Wait(0), ZRK_WAIT_OK);
    EXPECT_EQ(semaphore.Wait(0), ZRK_WAIT_OK);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(semaphore.Wait(30), ZRK_WAIT_TIMEOUT);
    EXPECT_GE(ElapsedMs(start), 30);

    // Installed only now, so that the single message counted below can come from nothing but the
    // refused constructor.
    zrktest::CaptureSink sink;
    ZRK_Semaphore bad(3, 2);
    EXPECT_EQ(bad.GetValidFlag(), 0u) << "an initial count above the maximum is refused";
    EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST(SyncSemaphore, HandsEveryReleaseToOneWaiter)
{
    // The maximum lies well above the 300 releases, so none is refused even when the consumers
    // fall behind.
    ZRK_Semaphore semaphore(0, 1000);
    std::atomic<int> taken{0};
    std::vector<std::thread> consumers;
    for (int t = 0; t < 3; ++t)
        consumers.emplace_back([&] {
            // A consumer ends once 200 ms pass without a count to take, so no stop signal is
            // needed before the joins.
            while (semaphore.Wait(200) == ZRK_WAIT_OK)
                ++taken;
        });
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(semaphore.Release(), 1);
    for (std::thread& t : consumers)
        t.join();
    // Read after the joins, when no consumer can still add to it. 300 taken with a count of 0 left
    // means that no release was lost or handed out twice.
    EXPECT_EQ(taken.load(), 300);
    EXPECT_EQ(semaphore.GetCount(), 0u);
}

TEST(SyncCreation, FailedPlatformObjectLeavesWrapperInvalid)
{
    // Each row ties a fault flag to the message it must cause, a factory for the wrapper and a
    // function that calls the wrapper's operations on the invalid object.
    struct Case {
        uint32_t fault;
        const char* message;
        std::function<std::unique_ptr<ZRK_Object>()> make;
        std::function<int(ZRK_Object*)> operate; // sum of every operation's result
    } cases[] = {
        {ZRK_SYNC_FAULT_MUTEX, "Cannot create a lock", [] { return std::make_unique<ZRK_Mutex>(); },
         [](ZRK_Object* o) {
             auto* m = static_cast<ZRK_Mutex*>(o);
             return m->Lock(0) + m->Unlock();
         }},
        {ZRK_SYNC_FAULT_EVENT, "Cannot create an event", [] { return std::make_unique<ZRK_Event>(0, 0); },
         [](ZRK_Object* o) {
             auto* e = static_cast<ZRK_Event*>(o);
             return static_cast<int>(e->Wait(10)) + e->Set() + e->IsSet() + e->Reset();
         }},
        {ZRK_SYNC_FAULT_SEMAPHORE, "Cannot create a semaphore", [] { return std::make_unique<ZRK_Semaphore>(0, 4); },
         [](ZRK_Object* o) {
             auto* s = static_cast<ZRK_Semaphore*>(o);
             return static_cast<int>(s->Wait(10)) + s->Release() + static_cast<int>(s->GetCount());
         }},
    };
    for (const Case& c : cases) {
        zrktest::CaptureSink sink;
        // The fault is set for the one constructor call only. Clearing it at once lets the healthy
        // object at the end of the round be made.
        ZRK_SetSyncCreateFaults(c.fault);
        std::unique_ptr<ZRK_Object> object = c.make();
        ZRK_SetSyncCreateFaults(0);
        EXPECT_FALSE(ZRK_IsCreated(object.get())) << c.message;
        EXPECT_EQ(object->GetValidFlag(), 0u);
        EXPECT_EQ(c.operate(object.get()), 0) << c.message;
        std::vector<ZRK_ReportMessage> messages = sink.Messages();
        // Counted after the operations have run, so it also shows that calls on an invalid wrapper
        // report nothing further. It must be an ASSERT, since messages[0] is read next.
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].level, ZRK_LEVEL_ERROR);
        EXPECT_EQ(messages[0].text, c.message);

        std::unique_ptr<ZRK_Object> healthy = c.make();
        EXPECT_TRUE(ZRK_IsCreated(healthy.get())) << "creation works again once the fault is cleared";
    }
}

TEST(SyncCreation, DestroyOnNullDoesNothing)
{
    // No expectation follows: the test passes by coming back from both calls, one with null and
    // one with a heap object.
    ZRK_Object::DestroyObject(nullptr);
    ZRK_Object::DestroyObject(new ZRK_Event(0, 0));
}
