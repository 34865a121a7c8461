// The four queues: order, the full ring, time-outs, several producers and
// consumers on the guarded forms, values beyond the semaphore's maximum,
// and queues whose mutex, semaphore or ring could not be made.
#include "ZRK_DataQueue.h"
#include "ZRK_FastDataQueue.h"
#include "ZRK_FastQueue.h"
#include "ZRK_Heap.h"
#include "ZRK_Queue.h"
#include "ZRK_Report.h"
#include "ZRK_Sync.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

using zrktest::ElapsedMs;

// Queued values are pointers; these tests queue numbers disguised as pointers.
void* AsValue(uintptr_t n)
{
    // The tests only compare the resulting pointer and never dereference it, so the number need
    // not be a real address.
    return reinterpret_cast<void*>(n);
}
uintptr_t AsNumber(void* value)
{
    return reinterpret_cast<uintptr_t>(value);
}

// Pushes and pops through a guarded queue of either kind.
template <class Q> struct Guarded {
    static int Push(Q& q, uintptr_t n) { return q.PushItem(AsValue(n)); }
    static int Pop(Q& q, uintptr_t* n, uint32_t ms)
    {
        void* value = nullptr;
        // The caller's n is written only after a successful pop, so a time-out leaves its earlier
        // number in place.
        if (!q.PopItem(&value, ms)) return 0;
        *n = AsNumber(value);
        return 1;
    }
};

// Several producers push disjoint ranges while several consumers pop until
// every value arrived; each value must arrive exactly once, and the values of
// one producer in the order it pushed them when a single consumer takes them.
template <class Q> void RunProducersAndConsumers(Q& queue, uint32_t producers, uint32_t consumers, uint32_t perProducer)
{
    // Producer p owns the numbers from p * perProducer up to the next producer's first: with 4
    // producers of 2000, producer 1 pushes 2000 to 3999 and total is 8000. The numbers are
    // therefore dense and can index seen directly.
    const uint32_t total = producers * perProducer;
    // Atomics can be neither copied nor moved, so the vector gets its full size here and must not
    // grow later. Every count starts at 0.
    std::vector<std::atomic<uint32_t>> seen(total);
    std::atomic<uint32_t> received{0};
    // Each consumer appends only to its own vector, so these need no lock while the threads run.
    std::vector<std::vector<uintptr_t>> taken(consumers);
    std::vector<std::thread> threads;
    // A stranded value would keep the consumers waiting: they give up after a while.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    for (uint32_t p = 0; p < producers; ++p) {
        // p is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference, which holds because the threads are joined before this function
        // returns.
        threads.emplace_back([&, p] {
            // i moves on only when its value was accepted or the deadline has passed, so retries
            // cannot reorder a producer's values. A value given up at the deadline shows later as
            // a count of 0.
            for (uint32_t i = 0; i < perProducer; ++i) {
                // A full ring refuses: the producer tries again, as the scanners do.
                while (!Guarded<Q>::Push(queue, p * perProducer + i) && Clock::now() < deadline)
                    std::this_thread::yield();
            }
        });
    }
    for (uint32_t c = 0; c < consumers; ++c) {
        threads.emplace_back([&, c] {
            // The short time-out on the pop brings an idle consumer back to this test, so it
            // notices when another consumer has taken the last value.
            while (received.load() < total && Clock::now() < deadline) {
                uintptr_t n = 0;
                if (!Guarded<Q>::Pop(queue, &n, 20)) continue;
                // A failed assertion leaves only this thread's lambda, not the test, but it does
                // so before an out-of-range number can index seen.
                ASSERT_LT(n, total);
                seen[n].fetch_add(1);
                taken[c].push_back(n);
                // Duplicates are counted too, so one could end the loops before the last value is
                // taken; the check of seen then finds a count other than 1.
                received.fetch_add(1);
            }
        });
    }
    // Joining also makes the consumers' writes to taken visible here, so the checks below can read
    // it without a lock.
    for (std::thread& t : threads)
        t.join();
    for (uint32_t n = 0; n < total; ++n)
        ASSERT_EQ(seen[n].load(), 1u) << "value " << n;
    // A consumer pops one value after another, so its list is a subsequence of the queue's order,
    // and each producer's numbers must rise within it even when several consumers share the queue.
    for (const std::vector<uintptr_t>& values : taken) {
        std::vector<uintptr_t> last(producers, 0);
        // Producer 0 starts with the number 0, which equals the initial last, so a separate flag
        // has to tell whether there is an earlier value to compare with.
        std::vector<bool> any(producers, false);
        for (uintptr_t n : values) {
            // Division recovers the producer: with 2000 per producer, 4321 belongs to producer 2.
            uint32_t p = static_cast<uint32_t>(n / perProducer);
            if (any[p]) {
                EXPECT_GT(n, last[p]) << "a consumer saw one producer's values out of order";
            }
            last[p] = n;
            any[p] = true;
        }
    }
    uintptr_t n = 0;
    EXPECT_EQ(Guarded<Q>::Pop(queue, &n, 0), 0) << "nothing left";
}

} // namespace

TEST(Queue, ListQueueIsFirstInFirstOut)
{
    ZRK_Queue<void*> queue;
    for (uintptr_t n : {1, 2, 3})
        ASSERT_EQ(queue.PushItem(AsValue(n)), 1);
    EXPECT_EQ(AsNumber(queue.GetHead()->GetValue()), 3u) << "pushed at the head";
    EXPECT_EQ(queue.GetHead()->GetId(), ZRK_NO_ID);

    // The copy is made while all three items are queued, and the original is then drained to show
    // that the two share no items.
    ZRK_Queue<void*> copy(queue);
    for (uintptr_t n : {1, 2, 3}) {
        void* value = nullptr;
        ASSERT_EQ(queue.PopItem(&value), 1);
        EXPECT_EQ(AsNumber(value), n);
    }
    // The 99 is a marker: it must survive the failed pop on the empty queue.
    void* value = AsValue(99);
    EXPECT_EQ(queue.PopItem(&value), 0);
    EXPECT_EQ(AsNumber(value), 99u);
    EXPECT_EQ(copy.Count(), 3u) << "a copy keeps its own items";
    ASSERT_EQ(copy.PopItem(&value), 1);
    EXPECT_EQ(AsNumber(value), 1u);
}

TEST(Queue, RingRefusesWhenFullAndKeepsOrderOverManyLaps)
{
    struct Case {
        // A capacity of 0 is full from the start: the fill loop does nothing and the first push
        // must already be refused.
        uint32_t capacity;
    } cases[] = {{0}, {1}, {2}, {3}, {32}};
    for (const Case& c : cases) {
        ZRK_FastQueue<void*> ring(c.capacity);
        ASSERT_TRUE(ZRK_IsCreated(&ring)) << c.capacity;
        uintptr_t pushed = 0, popped = 0;
        // Fill, overflow, then move the window round the ring for several laps,
        // one value in and one out, so the positions pass the end many times.
        for (uint32_t i = 0; i < c.capacity; ++i)
            ASSERT_EQ(ring.PushItem(AsValue(++pushed)), 1);
        EXPECT_EQ(ring.PushItem(AsValue(999)), 0) << "capacity " << c.capacity << " is full";
        EXPECT_TRUE(ring.IsFull());
        // Capacity 3 gives 22 steps, after which 25 values were pushed and 22 popped. Capacity 0
        // has to be left out, since the first pop would find nothing.
        for (uint32_t step = 0; step < 5 * c.capacity + 7 && c.capacity > 0; ++step) {
            void* value = nullptr;
            ASSERT_EQ(ring.PopItem(&value), 1);
            ASSERT_EQ(AsNumber(value), ++popped) << "capacity " << c.capacity << " step " << step;
            ASSERT_EQ(ring.PushItem(AsValue(++pushed)), 1);
            ASSERT_EQ(ring.PushItem(AsValue(999)), 0);
        }
        // Copied while the ring is full and its window has moved, so the copy has to take over the
        // contents in queue order from wherever they stand.
        ZRK_FastQueue<void*> copy(ring);
        void* value = nullptr;
        while (ring.PopItem(&value))
            EXPECT_EQ(AsNumber(value), ++popped);
        EXPECT_EQ(popped, pushed) << "capacity " << c.capacity;
        EXPECT_EQ(ring.Count(), 0u);
        EXPECT_EQ(copy.Count(), c.capacity) << "a copy has its own ring";
        // The copy holds the last capacity values: with 25 pushed and capacity 3, counting starts
        // at 22 and the first value expected is 23.
        uintptr_t expect = pushed - c.capacity;
        while (copy.PopItem(&value))
            EXPECT_EQ(AsNumber(value), ++expect);
    }
}

TEST(Queue, RingThatCannotBeAllocatedIsReportedAndRefusesPushes)
{
    zrktest::CaptureSink sink;
    // One fault is armed and ring is constructed first, so ring uses it up and guarded gets its
    // memory. Swapping the two declarations would swap the results.
    ZRK_SetHeapAllocFaults(1);
    ZRK_FastQueue<void*> ring(8);
    ZRK_FastDataQueue<void*> guarded(8);
    ZRK_SetHeapAllocFaults(0);
    EXPECT_FALSE(ZRK_IsCreated(&ring));
    EXPECT_EQ(ring.PushItem(AsValue(1)), 0);
    void* value = nullptr;
    EXPECT_EQ(ring.PopItem(&value), 0);
    std::vector<std::string> texts = sink.Texts();
    // A single text also shows that the refused push and the empty pop report nothing further.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "ZRK_FastQueue::ZRK_FastQueue: MemAlloc error.");
    EXPECT_TRUE(ZRK_IsCreated(&guarded)) << "only the first allocation was made to fail";
}

TEST(Queue, GuardedQueuesWithoutMutexOrSemaphoreAreInvalid)
{
    struct Case {
        uint32_t fault;
        const char* message;
    } cases[] = {
        {ZRK_SYNC_FAULT_MUTEX, "Cannot create a lock"},
        {ZRK_SYNC_FAULT_SEMAPHORE, "Cannot create a semaphore"},
    };
    for (const Case& c : cases) {
        zrktest::CaptureSink sink;
        // The fault stays set while both queues are constructed, so each of them fails and reports
        // once, which accounts for the two texts below.
        ZRK_SetSyncCreateFaults(c.fault);
        ZRK_DataQueue<void*> list(4);
        ZRK_FastDataQueue<void*> ring(4);
        ZRK_SetSyncCreateFaults(0);
        EXPECT_FALSE(ZRK_IsCreated(&list)) << c.message;
        EXPECT_FALSE(ZRK_IsCreated(&ring)) << c.message;
        EXPECT_EQ(list.PushItem(AsValue(1)), 0);
        EXPECT_EQ(ring.PushItem(AsValue(1)), 0);
        void* value = nullptr;
        EXPECT_EQ(list.PopItem(&value, 10), 0);
        EXPECT_EQ(ring.PopItem(&value, 10), 0);
        std::vector<std::string> texts = sink.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], c.message);
        EXPECT_EQ(texts[1], c.message);
    }
}

TEST(Queue, GuardedPopTimesOutOnAnEmptyQueue)
{
    ZRK_DataQueue<void*> list(4);
    ZRK_FastDataQueue<void*> ring(4);
    // The same marker passes through all four timed-out pops and is checked once at the end.
    void* value = AsValue(7);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(list.PopItem(&value, 0), 0);
    EXPECT_EQ(ring.PopItem(&value, 0), 0);
    EXPECT_LT(ElapsedMs(start), 50) << "a time-out of 0 does not wait";

    start = Clock::now();
    EXPECT_EQ(list.PopItem(&value, 60), 0);
    // The bound lies 5 ms under the time-out, so a wait that ends slightly early by this clock
    // still passes.
    EXPECT_GE(ElapsedMs(start), 55);
    start = Clock::now();
    EXPECT_EQ(ring.PopItem(&value, 60), 0);
    EXPECT_GE(ElapsedMs(start), 55);
    EXPECT_EQ(AsNumber(value), 7u) << "a pop that timed out writes nothing";
}

TEST(Queue, BlockedConsumerWakesOnPush)
{
    ZRK_DataQueue<void*> list(4);
    ZRK_FastDataQueue<void*> ring(4);
    std::atomic<uintptr_t> fromList{0}, fromRing{0};
    // One thread waits on the list first and on the ring only after that pop has returned, so the
    // ring's value may already be queued when its wait begins.
    std::thread consumer([&] {
        void* value = nullptr;
        if (list.PopItem(&value, 10000)) fromList = AsNumber(value);
        if (ring.PopItem(&value, ZRK_INFINITE)) fromRing = AsNumber(value);
    });
    // The pause gives the consumer time to block in its first pop. The results do not depend on
    // it, because a value pushed earlier would simply be found.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Clock::time_point start = Clock::now();
    ASSERT_EQ(list.PushItem(AsValue(11)), 1);
    ASSERT_EQ(ring.PushItem(AsValue(22)), 1);
    consumer.join();
    // The limit is half the list's time-out of 10000, so a consumer that got its value only when
    // the wait ran out would fail here.
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_EQ(fromList.load(), 11u);
    EXPECT_EQ(fromRing.load(), 22u);
}

TEST(Queue, FullGuardedRingRefusesWithoutSignalling)
{
    ZRK_FastDataQueue<void*> ring(2);
    EXPECT_EQ(ring.PushItem(AsValue(1)), 1);
    EXPECT_EQ(ring.PushItem(AsValue(2)), 1);
    EXPECT_EQ(ring.PushItem(AsValue(3)), 0);
    EXPECT_EQ(ring.Count(), 2u);
    void* value = nullptr;
    // With a time-out of 0 a pop cannot wait for a later signal, so it shows what is available at
    // that moment.
    ASSERT_EQ(ring.PopItem(&value, 0), 1);
    EXPECT_EQ(AsNumber(value), 1u);
    EXPECT_EQ(ring.PushItem(AsValue(4)), 1);
    ASSERT_EQ(ring.PopItem(&value, 0), 1);
    EXPECT_EQ(AsNumber(value), 2u);
    ASSERT_EQ(ring.PopItem(&value, 0), 1);
    EXPECT_EQ(AsNumber(value), 4u);
    EXPECT_EQ(ring.PopItem(&value, 0), 0) << "the refused push left no count behind";

    ZRK_FastDataQueue<void*> none(0);
    // A ring with no room is still a valid object: it refuses pushes as full and pops as empty.
    EXPECT_TRUE(ZRK_IsCreated(&none));
    EXPECT_EQ(none.PushItem(AsValue(1)), 0);
    EXPECT_EQ(none.PopItem(&value, 0), 0);
}

TEST(Queue, ListQueueDeliversValuesBeyondItsSemaphoreMaximum)
{
    // Capacity 2: the semaphore stops at 3 counts, the list takes every push.
    ZRK_DataQueue<void*> queue(2);
    for (uintptr_t n = 1; n <= 10; ++n)
        ASSERT_EQ(queue.PushItem(AsValue(n)), 1);
    EXPECT_EQ(queue.Count(), 10u);
    uintptr_t n = 0;
    for (uintptr_t expect = 1; expect <= 10; ++expect) {
        // The time-out of 0 matters: values 4 to 10 have to come out at once, although the
        // semaphore could not hold a count for each of them.
        ASSERT_EQ(Guarded<ZRK_DataQueue<void*>>::Pop(queue, &n, 0), 1) << "value " << expect << " was stranded";
        EXPECT_EQ(n, expect);
    }
    EXPECT_EQ(Guarded<ZRK_DataQueue<void*>>::Pop(queue, &n, 0), 0);
    EXPECT_EQ(queue.PushItem(AsValue(11)), 1);
    ASSERT_EQ(Guarded<ZRK_DataQueue<void*>>::Pop(queue, &n, 0), 1);
    EXPECT_EQ(n, 11u) << "the counts still add up after the overflow";
}

TEST(Queue, ListQueueWithSeveralProducersAndConsumers)
{
    ZRK_DataQueue<void*> queue(4096);
    RunProducersAndConsumers(queue, 4, 4, 2000);
}

TEST(Queue, ListQueueOverflowingItsSemaphoreUnderLoad)
{
    // Producers outrun a semaphore of 2 counts; waiting consumers must still get everything.
    ZRK_DataQueue<void*> queue(1);
    RunProducersAndConsumers(queue, 3, 3, 2000);
}

TEST(Queue, RingQueueWithSeveralProducersAndConsumers)
{
    // A small ring is full most of the time, so pushes are refused and retried.
    ZRK_FastDataQueue<void*> queue(8);
    // 8000 values pass through 8 places, so the positions go round the ring many times while both
    // ends are contended.
    RunProducersAndConsumers(queue, 4, 4, 2000);
}
