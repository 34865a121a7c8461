// Typed control-protocol round trips on loopback TLS, as the client programs
// make them: GetStatusEx (the client's 500 ms poll, three status objects) and
// GetCommandList of 1,000 commands deserialised into a command list, from 1
// and from 16 clients; then the download of a stored 1,000,000-entry report
// (GetLocalReport: download and load) beside a local copy of the same file.
// Usage: vdr_facade_bench [seconds per figure] [inprocess|commandlist|all [entries]]
// (inprocess: only the command list's compact image and read, in a loop;
// commandlist: only GetCommandList from one client; both for a profiler;
// all, the default: every figure, the report of entries, 1,000,000 by default)
#include "../tests/VandraTestReports.h"
#include "../tests/VandraTestSession.h"
#include "ZRK_ConfigImageSink.h"
#include "ZRK_ConfigIndex.h"
#include "ZRK_Error.h"
#include "ZRK_System.h"
#include "commands/ZRK_ClsCommandList.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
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

// Answers GetStatusEx with status objects of a busy server (20 commands and
// 4 monitors) and GetCommandList with the 1,000-command list, imaged from
// the commands as vandras images it.
class BenchSession : public vdrtest::TestSession
{
  public:
    // Both pointers are borrowed: the session frees neither. In main the list and the status are
    // declared before the server, so they are destroyed after it and outlive the sessions it
    // serves.
    BenchSession(const ZRK_ClsCommandList* list, const ZRK_ConfigObj* status) : m_list(list), m_status(status) {}
    // Only GetCommandList is answered here; for another request the method returns 0 and leaves
    // *image as it was. The list is imaged anew on each call, with nothing kept in the session, so
    // every call pays the full cost of serialising.
    int GetSharedReply(const char* request, uint16_t imageVersion,
                       std::shared_ptr<const std::vector<uint8_t>>* image) override
    {
        if (strcmp(request, "GetCommandList") != 0) return 0;
        ZRK_NetMessage reply;
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        ZRK_ConfigImageSink sink(*bytes, reply.GetData()->GetName(), ZRK_ConfigLimits(), imageVersion);
        uint32_t err = 0;
        if (sink.BeginObject("CommandListObj") && m_list->Serialize(sink) && sink.EndObject() && sink.Finish(&err))
            *image = std::move(bytes);
        return 1;
    }
    // The caller gets three new objects on each call, so one client's may be freed while another
    // client is being served. The lookups are dereferenced directly, so BuildStatus has to add
    // objects with exactly these three names.
    int GetStatusEx(ZRK_ConfigObj** server, ZRK_ConfigObj** commands, ZRK_ConfigObj** monitors) override
    {
        *server = new ZRK_ConfigObj(*m_status->GetConfigObj("ServerStatus"));
        *commands = new ZRK_ConfigObj(*m_status->GetConfigObj("CommandsStatus"));
        *monitors = new ZRK_ConfigObj(*m_status->GetConfigObj("MonitorsStatus"));
        return 1;
    }
    // The report id is ignored: every id leads to the one file in reportFile. snprintf cuts the
    // path to ZRK_NAME_SIZE bytes with its terminator, so name must have room for that many.
    int GetReportFileName(uint32_t, char* name) override
    {
        snprintf(name, ZRK_NAME_SIZE, "%s", reportFile.c_str());
        return 1;
    }
    // Static because the server's factory creates the sessions and main holds none of them. main
    // sets it once, after the round-trip threads have been joined and before the facade that asks
    // for report names connects, so no lock guards it.
    static std::string reportFile;

  private:
    const ZRK_ClsCommandList* m_list;
    const ZRK_ConfigObj* m_status;
};
std::string BenchSession::reportFile;

void BuildStatus(ZRK_ConfigObj* status)
{
    ZRK_ConfigObj* server = status->AddConfigObj("ServerStatus");
    for (const char* f : {"Status", "ActiveTasks", "PendingTasks", "TotalFiles", "TotalErrors", "FreeMemory"})
        server->AddField(f, 12345u, 0);
    server->AddField("StatusString", "Running - 3 active tasks", 0);
    ZRK_ConfigObj* commands = status->AddConfigObj("CommandsStatus");
    for (uint32_t i = 0; i < 20; ++i) {
        ZRK_ConfigObj* c = commands->AddConfigObj(std::to_string(i).c_str());
        c->AddField("Id", i, 0);
        c->AddField("Name", ("Command " + std::to_string(i)).c_str(), 0);
        c->AddField("LastStartDate", "2026/12/14", 0);
        c->AddField("LastStartTime", "20:15:44", 0);
        c->AddField("Status", 11u, 0);
        c->AddField("TotalFiles", 1000000u + i, 0);
        c->AddField("TotalSpace", uint64_t(5) << 40, 0);
        c->AddField("Performance", 0u, 0);
        c->AddField("StatusCode", 11u, 0);
        c->AddField("StatusString", "Running", 0);
    }
    ZRK_ConfigObj* monitors = status->AddConfigObj("MonitorsStatus");
    for (uint32_t i = 0; i < 4; ++i) {
        ZRK_ConfigObj* m = monitors->AddConfigObj(std::to_string(i).c_str());
        m->AddField("Path", ("/srv/volume" + std::to_string(i)).c_str(), 0);
        m->AddField("FreeSpace", uint64_t(3) << 38, 0);
        m->AddField("Status", 1u, 0);
    }
}

// Runs call from several clients at once and returns successful calls per second over all of them.
// The clock starts before the threads connect and is read after the last join, so connecting and
// the calls that overrun the deadline are in the time as well. For example, 16 clients with 1,500
// successes each in 3.0 s give 24,000 / 3.0 = 8,000.
double RoundTrips(uint16_t port, int clients, double seconds, const std::function<int(ZRK_VandraInterface&)>& call)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own slot and the sum is taken after the joins, so the counters
    // need no lock or atomics. The vector must not be resized while threads run.
    std::vector<long> counts(clients, 0);
    auto start = Clock::now();
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            ZRK_VandraInterface facade;
            uint32_t err = 0;
            if (!facade.Connect("127.0.0.1", port, 5000, &err)) return;
            while (Seconds(start) < seconds)
                if (call(facade)) ++counts[i];
        });
    for (auto& t : threads)
        t.join();
    long total = 0;
    for (long c : counts)
        total += c;
    return double(total) / Seconds(start);
}

// Copies through a 1 MiB buffer and returns the seconds taken. The fsync lies inside the timed
// span, so the figure covers writing the data out to the device and not just filling the page
// cache.
double CopyFile(const std::string& from, const std::string& to)
{
    auto start = Clock::now();
    int in = open(from.c_str(), O_RDONLY), out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char> block(1 << 20);
    for (ssize_t n; (n = read(in, block.data(), block.size())) > 0;)
        if (write(out, block.data(), size_t(n)) != n) break;
    fsync(out);
    close(in);
    close(out);
    return Seconds(start);
}

// The server's way and the client's, in one image version: the reply imaged
// from the commands without a tree, and the image read in place into a
// command list (freed). Best of the rounds so far, in seconds; the read also
// in its three steps (the image parsed, the commands read, the list freed).
struct ImagePath {
    uint16_t version;
    std::vector<uint8_t> image;
    // Each starts at 1e9 seconds, longer than a real round, so the first std::min replaces it:
    // min(1e9, 0.004) is 0.004.
    double write = 1e9, read = 1e9, parse = 1e9, deserialise = 1e9, free = 1e9;

    // Times one round and lowers each best that this round beat. The write half must come first,
    // since the read half parses the image it leaves. The inner blocks end before write and read
    // are taken, so the destructors of sink, index and list count too.
    void Time(const ZRK_ClsCommandList& list)
    {
        uint32_t err = 0;
        auto start = Clock::now();
        {
            ZRK_ConfigImageSink sink(image, "CommandListObj", ZRK_ConfigLimits(), version);
            list.Serialize(sink);
            sink.Finish(&err);
        }
        write = std::min(write, Seconds(start));
        start = Clock::now();
        {
            ZRK_ConfigIndex index;
            ZRK_ClsCommandList inPlace;
            bool parsed = index.Parse(image.data(), image.size(), ZRK_ConfigLimits(), &err);
            parse = std::min(parse, Seconds(start));
            auto step = Clock::now();
            if (!parsed || !inPlace.Deserialize(index.Root()) || inPlace.Count() != list.Count())
                printf("the image (version %u) read in place failed\n", unsigned(version));
            deserialise = std::min(deserialise, Seconds(step));
            step = Clock::now();
            // Cleared by hand so that freeing the commands gets its own time instead of vanishing
            // into the destructor.
            inPlace.ClearAll();
            free = std::min(free, Seconds(step));
        }
        read = std::min(read, Seconds(start));
    }
};

// Where one GetCommandList's time goes, each step of the path timed in
// process (best of a few rounds, milliseconds): the tree path of old, then
// the ways the server and the client go now, in the first image and in the
// compact one.
void PrintPhases(const ZRK_ClsCommandList& list, const std::vector<uint8_t>& image)
{
    // The slots are, in order, serialising into a tree, encoding the tree, decoding an image,
    // reading the commands out of the tree, and copying plus freeing the tree.
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    ImagePath first{ZRK_ConfigImage::kVersion, {}}, compact{ZRK_ConfigImage::kCompactVersion, {}};
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        ZRK_ConfigObj object("CommandListObj");
        list.Serialize(&object);
        best[0] = std::min(best[0], Seconds(start));
        start = Clock::now();
        std::vector<uint8_t> encoded;
        uint32_t err = 0;
        object.SaveToBuffer(encoded, &err);
        best[1] = std::min(best[1], Seconds(start));
        start = Clock::now();
        ZRK_ConfigObj decoded("CommandListObj");
        decoded.LoadFromBuffer(image.data(), image.size(), &err);
        best[2] = std::min(best[2], Seconds(start));
        start = Clock::now();
        ZRK_ClsCommandList received;
        received.Deserialize(&decoded);
        best[3] = std::min(best[3], Seconds(start));
        // The block frees the copy before the clock is read again, so best[4] holds both. The
        // trees and the received list live to the end of the round, where their freeing falls
        // outside the five timed steps.
        start = Clock::now();
        {
            ZRK_ConfigObj copy(object);
        }
        best[4] = std::min(best[4], Seconds(start));
        first.Time(list);
        compact.Time(list);
    }
    printf("command list of 1000 commands: %zu bytes as an image, %zu compact\n", first.image.size(),
           compact.image.size());
    printf("command list in process (ms): tree path: serialise %.2f, encode %.2f, decode %.2f, deserialise %.2f, "
           "copy+free %.2f; direct image %.2f, read in place and deserialised (freed) %.2f; compact: direct image "
           "%.2f, read in place and deserialised (freed) %.2f\n",
           best[0] * 1e3, best[1] * 1e3, best[2] * 1e3, best[3] * 1e3, best[4] * 1e3, first.write * 1e3,
           first.read * 1e3, compact.write * 1e3, compact.read * 1e3);
}

// The compact path alone, round after round for the given time, for a
// profiler to see one side at a time: the mean image and read of a round.
void LoopCompactPath(const ZRK_ClsCommandList& list, double seconds)
{
    ImagePath compact{ZRK_ConfigImage::kCompactVersion, {}};
    double write = 0, read = 0, parse = 0, deserialise = 0, free = 0;
    long rounds = 0;
    for (auto start = Clock::now(); Seconds(start) < seconds; ++rounds) {
        // The bests are reset each round so that Time leaves this round's own times. Without it,
        // rounds of 3 ms and then 4 ms would add up as 3 + 3 instead of 3 + 4.
        compact.write = compact.read = compact.parse = compact.deserialise = compact.free = 1e9;
        compact.Time(list);
        write += compact.write;
        read += compact.read;
        parse += compact.parse;
        deserialise += compact.deserialise;
        free += compact.free;
    }
    const double ms = 1e3 / double(rounds);
    printf("compact path in process, mean of %ld rounds (ms): direct image %.2f, read in place and deserialised "
           "(freed) %.2f: parsed %.2f, commands read %.2f, freed %.2f\n",
           rounds, write * ms, read * ms, parse * ms, deserialise * ms, free * ms);
}

} // namespace

int main(int argc, char** argv)
{
    // The start-up of the client programs, whose heap it measures.
    if (!ZRK_InitSystem(0xFFFFFFFF)) return 1;
    double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    // The mode is read from the second argument only; a word other than these two, all included,
    // runs every figure. The number of entries is the third argument, so it needs a mode word
    // before it.
    const bool phasesOnly = argc > 2 && strcmp(argv[2], "inprocess") == 0;
    const bool listOnly = argc > 2 && strcmp(argv[2], "commandlist") == 0;
    const uint32_t entries = argc > 3 ? uint32_t(atol(argv[3])) : 1000000;
    char base[] = "/tmp/vdr-facade-bench-XXXXXX";
    if (!mkdtemp(base)) return 1;
    std::string dir = base;
    // A VANDRA_HOME set by the user is kept. The call stands before the server and client threads
    // because changing the environment while another thread reads it is a race.
    if (!getenv("VANDRA_HOME")) setenv("VANDRA_HOME", (dir + "/home").c_str(), 1);
    std::string folder = dir + "/files";
    mkdir(folder.c_str(), 0700);

    ZRK_ClsCommandList list;
    // The count of 1,000 is repeated in the commandList check and in the printed labels, so a
    // change here has to be made there too; otherwise commandList rejects every reply.
    for (int i = 0; i < 1000; ++i) {
        uint32_t id = 0;
        list.AddCommand(("Classification of share " + std::to_string(i)).c_str(), &id);
    }
    ZRK_ConfigObj commands("CommandListObj"), status("Status");
    list.Serialize(&commands);
    BuildStatus(&status);

    vdrtest::TestFactory factory;
    factory.make = [&](ZRK_NetServerAgent*) { return new BenchSession(&list, &status); };
    ZRK_NetServerOptions options;
    options.fileFolder = folder.c_str();
    uint32_t err = 0;
    ZRK_VandraServer server(&factory, 0, &err, &options);
    if (!server.IsValidObject()) {
        fprintf(stderr, "server failed: %s\n", ZRK_GetErrorDescr(err));
        return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    printf("vdr_facade_bench: %u cores, load average %.2f %.2f %.2f\n", std::thread::hardware_concurrency(), load[0],
           load[1], load[2]);
    std::vector<uint8_t> image;
    commands.SaveToBuffer(image, &err);
    if (phasesOnly) {
        LoopCompactPath(list, seconds);
        return system(("rm -rf '" + dir + "'").c_str()) == 0 ? 0 : 1;
    }
    if (!listOnly) PrintPhases(list, image);

    // The pointers start null and delete on null does nothing, so a failed call needs no special
    // case. What the call hands out belongs to the caller.
    auto statusEx = [](ZRK_VandraInterface& f) {
        ZRK_ConfigObj *a = nullptr, *b = nullptr, *c = nullptr;
        int ok = f.GetStatusEx(&a, &b, &c);
        delete a;
        delete b;
        delete c;
        return ok;
    };
    // A reply counts only if it arrives whole, with all 1,000 commands. The list is made and
    // destroyed inside the call, so freeing it is part of the round trip's time.
    auto commandList = [](ZRK_VandraInterface& f) {
        ZRK_ClsCommandList received;
        return f.GetCommandList(&received) && received.Count() == 1000;
    };
    if (listOnly) {
        printf("GetCommandList (1000 commands, deserialised)/s,  1 client(s): %8.1f\n",
               RoundTrips(server.GetPort(), 1, seconds, commandList));
        return system(("rm -rf '" + dir + "'").c_str()) == 0 ? 0 : 1;
    }
    for (int clients : {1, 16}) {
        printf("GetStatusEx round trips/s, %2d client(s):                   %8.0f\n", clients,
               RoundTrips(server.GetPort(), clients, seconds, statusEx));
        printf("GetCommandList (1000 commands, deserialised)/s, %2d client(s): %8.1f\n", clients,
               RoundTrips(server.GetPort(), clients, seconds, commandList));
    }

    ZRK_ClsReport report;
    vdrtest::FillReport(report, entries);
    BenchSession::reportFile = folder + "/report_000001.qzr";
    if (!report.Save(BenchSession::reportFile.c_str(), nullptr, &err)) return 1;
    struct stat st = {};
    stat(BenchSession::reportFile.c_str(), &st);
    printf("report of %u entries: %.1f MB\n", entries, double(st.st_size) / (1 << 20));

    ZRK_VandraInterface facade;
    if (!facade.Connect("127.0.0.1", server.GetPort(), 5000, &err)) return 1;
    // Each round repeats three timings on the same file, and their differences show where the time
    // goes: with a copy of 0.1 s, a download of 0.4 s and a GetLocalReport of 1.4 s, about 1.0 s
    // is loading.
    for (int round = 0; round < 3; ++round) {
        double copy = CopyFile(BenchSession::reportFile, dir + "/copy.qzr");
        auto start = Clock::now();
        int downloaded = facade.GetNetTransport()->DownloadFile(BenchSession::reportFile.c_str(),
                                                                (dir + "/download.qzr").c_str(), 1, &err, nullptr);
        double download = Seconds(start);
        ZRK_ClsReport loaded;
        start = Clock::now();
        int ok = facade.GetLocalReport(1, &loaded);
        double local = Seconds(start);
        printf("round %d: local copy %.3f s, download %.3f s (%s), GetLocalReport (download and load) %.3f s (%s)\n",
               round + 1, copy, download, downloaded ? "ok" : "failed", local, ok ? "ok" : "failed");
    }
    getloadavg(load, 3);
    printf("load average at the end: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::string clean = "rm -rf '" + dir + "'";
    return system(clean.c_str()) == 0 ? 0 : 1;
}
