// Control-protocol throughput on loopback TLS: round trips per second of a
// small request from 1 and from 16 clients, and MB/s of a 200 MB download.
// Usage: vdr_protocol_bench [seconds per figure] [MB]      (3, 200)
#include "../tests/VandraTestSession.h"
#include "ZRK_Error.h"
#include "protocol/ZRK_VandraClient.h"
#include "protocol/ZRK_VandraServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace
{

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Returns successful GetStatus calls per second over all clients. Each thread has its own
// connection and its own slot in counts, so no lock is needed; connecting falls inside the timed
// span.
double RoundTrips(uint16_t port, int clients, double seconds)
{
    std::vector<std::thread> threads;
    std::vector<long> counts(clients, 0);
    auto start = Clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            ZRK_VandraClient client;
            uint32_t err = 0;
            if (!client.Connect("127.0.0.1", port, 5000, &err)) return;
            uint32_t status = 0;
            while (Seconds(start) < seconds)
                if (client.GetStatus(&status)) ++counts[i];
        });
    for (auto& t : threads)
        t.join();
    long total = 0;
    for (long c : counts)
        total += c;
    return double(total) / Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    const size_t megabytes = argc > 2 ? size_t(atol(argv[2])) : 200;
    char base[] = "/tmp/vdr-bench-XXXXXX";
    if (!mkdtemp(base)) return 1;
    std::string dir = base;
    if (!getenv("VANDRA_HOME")) setenv("VANDRA_HOME", (dir + "/home").c_str(), 1);
    std::string folder = dir + "/files";
    std::string cmd = "mkdir -p '" + folder + "'";
    if (system(cmd.c_str()) != 0) return 1;

    // MB megabytes of incompressible-looking data.
    const size_t kSize = megabytes << 20;
    std::string big = folder + "/big.qzr";
    {
        FILE* f = fopen(big.c_str(), "wb");
        // One block is 2^18 words of 4 bytes, 1 MiB, so a size in whole megabytes is written
        // exactly: 200 MB is 200 blocks, 209,715,200 bytes.
        std::vector<uint32_t> block(1 << 18);
        // The xorshift state must not be zero, because shifts and XORs of zero stay zero and the
        // file would be all zeros. It runs on from block to block, so blocks differ, and the fixed
        // seed gives the same file on each run.
        uint32_t x = 2463534242u;
        for (size_t written = 0; written < kSize; written += block.size() * 4) {
            for (auto& v : block) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                v = x;
            }
            fwrite(block.data(), 4, block.size(), f);
        }
        // Closing hands the last buffered bytes to the system, so the file is whole before the
        // download asks for it.
        fclose(f);
    }

    vdrtest::TestFactory factory;
    ZRK_NetServerOptions options;
    options.fileFolder = folder.c_str();
    uint32_t err = 0;
    ZRK_VandraServer server(&factory, 0, &err, &options);
    if (!server.IsValidObject()) {
        fprintf(stderr, "server failed: %s\n", ZRK_GetErrorDescr(err));
        return 1;
    }
    printf("cores: %u\n", std::thread::hardware_concurrency());
    printf("round trips/s, 1 client (GetStatus):   %.0f\n", RoundTrips(server.GetPort(), 1, seconds));
    printf("round trips/s, 16 clients (GetStatus): %.0f\n", RoundTrips(server.GetPort(), 16, seconds));

    ZRK_VandraClient client;
    if (!client.Connect("127.0.0.1", server.GetPort(), 5000, &err)) return 1;
    std::string local = dir + "/local.qzr";
    auto start = Clock::now();
    int ok = client.GetNetTransport()->DownloadFile(big.c_str(), local.c_str(), 1, &err, nullptr);
    double took = Seconds(start);
    // The rate counts in units of 2^20 bytes: 200 MB in 0.5 s prints as 400 MB/s.
    printf("download of %zu MB: %s, %.2f s, %.0f MB/s\n", megabytes, ok ? "ok" : ZRK_GetErrorDescr(err), took,
           double(kSize) / (1 << 20) / took);
    std::string clean = "rm -rf '" + dir + "'";
    // The folder is removed whether or not the download worked, and the exit code is 0 only if
    // both the removal and the download succeeded.
    return system(clean.c_str()) == 0 && ok ? 0 : 1;
}
