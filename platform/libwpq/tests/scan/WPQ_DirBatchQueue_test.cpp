// The hand-over between scanner and processing threads: every batch pushed
// reaches exactly one consumer with its contents intact, whatever the
// capacity and however many threads wait on either side, also when some
// producers never wait for room.
#include "scan/WPQ_DirBatch.h"
#include "scan/WPQ_DirBatchQueue.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A directory "/p<producer>/<serial>" with serial % 5 entries named after it.
void Fill(WPQ_DirBatch* batch, int producer, int serial)
{
    std::string path = "/p" + std::to_string(producer) + "/" + std::to_string(serial);
    std::vector<std::string> names;
    std::vector<WPQ_ScanEntry> entries;
    for (int i = 0; i < serial % 5; ++i)
        names.push_back("f" + std::to_string(serial) + "_" + std::to_string(i));
    for (const std::string& n : names) {
        WPQ_ScanEntry e{};
        e.name = n.c_str();
        e.nameLength = uint32_t(n.size());
        e.size = uint64_t(serial);
        entries.push_back(e);
    }
    WPQ_ScanDir dir{};
    dir.path = path.c_str();
    dir.pathLength = uint32_t(path.size());
    dir.fd = -1;
    ASSERT_EQ(batch->Assign(dir, entries.data(), uint32_t(entries.size()), false), 1);
}

// Checks a popped batch against what Fill made; returns its serial.
int Check(const WPQ_DirBatch& batch)
{
    std::string path(batch.Dir().path, batch.Dir().pathLength);
    int serial = std::stoi(path.substr(path.rfind('/') + 1));
    EXPECT_EQ(batch.Count(), uint32_t(serial % 5)) << path;
    for (uint32_t i = 0; i < batch.Count(); ++i) {
        EXPECT_EQ(std::string(batch.Entries()[i].name), "f" + std::to_string(serial) + "_" + std::to_string(i));
        EXPECT_EQ(batch.Entries()[i].size, uint64_t(serial));
    }
    return serial;
}

} // namespace

TEST(WPQ_DirBatchQueue, EveryBatchReachesOneConsumerThread)
{
    // maxEntries 3: batches of up to 4 entries still pass one at a time.
    struct Shape {
        uint32_t capacity, producers, consumers;
        uint64_t maxEntries;
    } shapes[] = {{1, 1, 1, 1000},  {1, 4, 3, 1000},  {2, 8, 1, 1000}, {32, 1, 1, 1000},
                  {32, 8, 2, 1000}, {48, 8, 8, 1000}, {32, 4, 2, 3},   {256, 8, 2, 40}};
    for (const Shape& shape : shapes) {
        WPQ_DirBatchQueue queue(shape.capacity, shape.maxEntries);
        const int perProducer = 100;
        std::atomic<long> serialSum{0};
        std::atomic<int> popped{0};
        std::atomic<int> kept{0}; // batches a producer found no room for and kept (processed itself)
        std::vector<std::thread> consumers;
        // Consumers alternate between Pop then Recycle, and Next (both in one).
        for (uint32_t c = 0; c < shape.consumers; ++c)
            consumers.emplace_back([&, c] {
                if (c % 2) {
                    for (WPQ_DirBatch* batch = queue.Next(nullptr); batch; batch = queue.Next(batch)) {
                        serialSum += Check(*batch);
                        ++popped;
                    }
                    return;
                }
                while (WPQ_DirBatch* batch = queue.Pop()) {
                    serialSum += Check(*batch);
                    ++popped;
                    queue.Recycle(batch);
                }
            });
        std::vector<std::thread> producers;
        for (uint32_t p = 0; p < shape.producers; ++p)
            producers.emplace_back([&, p] {
                for (int i = 0; i < perProducer; ++i) {
                    // Odd producers never wait: a full queue leaves the directory to them.
                    WPQ_DirBatch* batch = p % 2 ? queue.TryAcquire() : queue.Acquire();
                    if (!batch && p % 2) {
                        serialSum += i;
                        ++kept;
                        continue;
                    }
                    ASSERT_NE(batch, nullptr);
                    Fill(batch, int(p), i);
                    queue.Push(batch);
                }
            });
        for (std::thread& t : producers)
            t.join();
        queue.Close();
        for (std::thread& t : consumers)
            t.join();
        EXPECT_EQ(popped.load() + kept.load(), int(shape.producers) * perProducer)
            << "capacity " << shape.capacity << ", entries " << shape.maxEntries;
        EXPECT_EQ(serialSum.load(), long(shape.producers) * perProducer * (perProducer - 1) / 2);
    }
}

TEST(WPQ_DirBatchQueue, ClosedQueueEndsWaitingConsumersAndKeptDirectoryIsClosedThread)
{
    WPQ_DirBatchQueue closed(4, 100);
    std::thread consumer([&] { EXPECT_EQ(closed.Pop(), nullptr); });
    closed.Close();
    consumer.join();

    // A batch that keeps its directory holds a descriptor of its own until recycled.
    int dirFd = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    WPQ_DirBatchQueue queue(4, 100);
    WPQ_DirBatch* batch = queue.Acquire();
    WPQ_ScanDir dir{};
    dir.path = "/";
    dir.pathLength = 1;
    dir.fd = dirFd;
    ASSERT_EQ(batch->Assign(dir, nullptr, 0, true), 1);
    int kept = batch->Dir().fd;
    ASSERT_GE(kept, 0);
    EXPECT_NE(kept, dirFd);
    close(dirFd);
    EXPECT_EQ(fcntl(kept, F_GETFD), FD_CLOEXEC);
    queue.Push(batch);
    queue.Close();
    WPQ_DirBatch* got = queue.Pop();
    ASSERT_EQ(got, batch);
    queue.Recycle(got);
    EXPECT_EQ(fcntl(kept, F_GETFD), -1);
    EXPECT_EQ(queue.Pop(), nullptr);
}

// Pushes wake an idle consumer only for many batches at a time; the run's
// beat (WakeConsumers) hands it a single queued batch.
TEST(WPQ_DirBatchQueue, WakeConsumersHandsOverWhatIsQueuedThread)
{
    WPQ_DirBatchQueue queue(256, 1 << 20);
    std::atomic<int> taken{0};
    std::thread consumer([&] {
        for (WPQ_DirBatch* batch = queue.Next(nullptr); batch; batch = queue.Next(batch))
            taken.fetch_add(1);
    });
    WPQ_DirBatch* batch = queue.Acquire();
    Fill(batch, 0, 3);
    queue.Push(batch);
    // A consumer that happened to be awake may take it by itself; one that
    // sleeps waits for many more batches. The beat wakes it either way.
    for (int i = 0; i < 500 && taken.load() == 0; ++i) {
        queue.WakeConsumers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(taken.load(), 1);
    queue.Close();
    consumer.join();
}
