// Classifying a share through SMB against smbclient listing the same share:
// files per second of "vandra -classify -dir //host/share/tree" (the
// default settings first, then thread options) and of
// "smbclient -c 'recurse; ls'" on the same folder, in one run.
//
//   share_bench VANDRA_PROGRAM HOST:PORT SHARE USER PASSWORD LOCAL-DIR FOLDER
// FOLDER is a folder inside the share, whose own folder is LOCAL-DIR.
// scripts/bench-share.sh starts a Samba server (scripts/smb-test-server.sh),
// makes the tree and runs this with that server's fields.
// Warm: best of BENCH_RUNS (5) after one unmeasured run; cold (root only):
// the server's page cache, dentries and inodes dropped before each of
// BENCH_COLD_RUNS (3) runs.
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "volumes/ZRK_NetShareList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

struct Server {
    std::string host, share, user, password, dir;
};

// A home whose share list gives the share its login, as a user sets it up.
bool WriteHome(const std::string& home, const Server& s)
{
    setenv("VANDRA_HOME", home.c_str(), 1);
    WPQ_Config config;
    ZRK_ClsConfigUser user(&config, nullptr);
    if (!config.Init("vandrag") || !config.LoadConfig() || !user.Init(&config, "") || !user.LoadConfig(&config))
        return false;
    ZRK_NetShareInfo info;
    info.SetShareName(("//" + s.host + "/" + s.share).c_str());
    info.SetUseCustomLogin(1);
    info.SetUserName(s.user.c_str());
    info.SetPassword(s.password.c_str());
    return user.GetNetShares()->AddShare(info, nullptr) && user.SaveConfig();
}

double RunSeconds(const std::string& command)
{
    auto start = std::chrono::steady_clock::now();
    int rc = system((command + " >/dev/null 2>&1").c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? secs : -1;
}

void DropCaches()
{
    // BENCH_DROP_CACHES=0 keeps them: a run beside other work.
    const char* drop = getenv("BENCH_DROP_CACHES");
    if (drop && strcmp(drop, "0") == 0) return;
    sync();
    std::ofstream("/proc/sys/vm/drop_caches") << "3\n";
}

double Best(const std::string& command, bool cold)
{
    int runs = cold ? (getenv("BENCH_COLD_RUNS") ? atoi(getenv("BENCH_COLD_RUNS")) : 3)
                    : (getenv("BENCH_RUNS") ? atoi(getenv("BENCH_RUNS")) : 5);
    if (!cold) RunSeconds(command);
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        if (cold) DropCaches();
        double s = RunSeconds(command);
        if (s < 0) return -1;
        best = s < best ? s : best;
    }
    return best;
}

std::string Load()
{
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        fprintf(stderr, "usage: share_bench VANDRA_PROGRAM HOST:PORT SHARE USER PASSWORD LOCAL-DIR FOLDER\n");
        return 2;
    }
    const Server s{argv[2], argv[3], argv[4], argv[5], argv[6]};
    const std::string vandra = argv[1], folder = argv[7];
    uint64_t files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(s.dir + "/" + folder))
        files += !e.is_directory();
    char tmpl[] = "/tmp/vandra-share-bench.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string home = tmpl;
    if (!WriteHome(home, s)) {
        fprintf(stderr, "share_bench: cannot write the configuration\n");
        return 1;
    }
    std::ofstream(home + "/smb.auth") << "username = " << s.user << "\npassword = " << s.password << "\n";
    std::string port = s.host.substr(s.host.find(':') + 1), address = s.host.substr(0, s.host.find(':'));
    const std::string network = "//" + s.host + "/" + s.share + "/" + folder;
    const std::string listing = "smbclient -p " + port + " -A '" + home + "/smb.auth' '//" + address + "/" + s.share +
                                "' -D '" + folder + "' -c 'recurse; ls'";
    const std::string classify =
        "env VANDRA_HOME='" + home + "' '" + vandra + "' -classify -dir '" + network + "' -no_results";
    unsigned cores = std::thread::hardware_concurrency();
    bool cold = geteuid() == 0;
    printf("cores: %u   load: %s   share %s: %llu files\n", cores, Load().c_str(), network.c_str(),
           (unsigned long long)files);
    printf("%-52s %9s %12s %9s %12s\n", "", "warm", "warm rate", "cold", "cold rate");
    struct Row {
        std::string label, command;
    } rows[] = {
        {"smbclient -c 'recurse; ls'", listing},
        {"vandra -classify (default settings)", classify},
        {"vandra -classify -scanners 1 -streams 1", classify + " -scanners 1 -streams 1"},
        // -scanners takes 1 to 16.
        {"vandra -classify -scanners " + std::to_string(std::min(cores, 16u)) + " -streams 2",
         classify + " -scanners " + std::to_string(std::min(cores, 16u)) + " -streams 2"},
    };
    for (const Row& row : rows) {
        double warm = Best(row.command, false);
        double c = cold ? Best(row.command, true) : -1;
        if (warm < 0) {
            printf("%-52s failed\n", row.label.c_str());
            continue;
        }
        printf("%-52s %7.3f s %8.0f f/s", row.label.c_str(), warm, double(files) / warm);
        if (c > 0)
            printf(" %7.3f s %8.0f f/s\n", c, double(files) / c);
        else
            printf(" %9s %12s\n", "-", "-");
    }
    printf("cores: %u   load: %s   (at the end)\n", cores, Load().c_str());
    std::filesystem::remove_all(home);
    return 0;
}
