// The fixed cost of starting a classification run, step by step: reading the
// product and user configurations (with the key derivations of the sealed
// user configuration), the list of installed modules, and the module a run
// classifies with (the default one). Each step is timed as the best of
// several rounds, in ms, on one thread.
#include "ZRK_ConfigCipher.h"
#include "ZRK_ConfigObj.h"
#include "base/WPQ_Paths.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "modules/WPQ_ModuleFile.h"
#include "modules/ZRK_ClsModule.h"
#include "modules/ZRK_ClsModuleList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

const int kRounds = 15;

double BestMs(const std::function<bool()>& step)
{
    double best = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (!step()) {
            fprintf(stderr, "a step failed\n");
            exit(1);
        }
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void Line(const char* what, double ms)
{
    printf("%-58s %8.2f ms\n", what, ms);
}

} // namespace

int main()
{
    // A scratch home of its own: the user configuration is made there once.
    char home[] = "/tmp/vandra-startup-bench.XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("VANDRA_HOME", home, 1);

    char dir[4096], userDir[4096];
    if (!WPQ_Paths::GetModulesDir(dir, sizeof dir)) {
        fprintf(stderr, "modules folder not found\n");
        return 1;
    }
    WPQ_Paths::GetUserModulesDir(userDir, sizeof userDir);
    const std::string defaultFile = std::string(dir) + "/default.vcm";
    const char* name = "Default File Classification Plugin";
    printf("cores: %u\n", std::thread::hardware_concurrency());

    auto loadConfigs = [] {
        WPQ_Config config;
        ZRK_ClsConfigUser user(&config, nullptr);
        return config.Init("vandrag") && config.LoadConfig() && user.Init(&config, "") && user.LoadConfig(&config);
    };
    if (!loadConfigs()) return 1; // writes the user configuration once
    // A fresh scratch home per process would be needed for a second cold
    // figure: the first read below is the one a program start pays.
    auto t0 = std::chrono::steady_clock::now();
    if (!loadConfigs()) return 1;
    Line("product + user configuration load, first read",
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    Line("product + user configuration load, again (keys known)", BestMs(loadConfigs));

    // Every image its own salt: each open derives its key.
    std::vector<std::vector<uint8_t>> sealed(kRounds);
    std::vector<uint8_t> plain;
    uint32_t err = 0;
    const uint8_t text[] = "a small sealed image";
    for (auto& image : sealed)
        if (!ZRK_ConfigCipher::Seal(text, sizeof text, "bench key", image, &err)) return 1;
    size_t next = 0;
    char what[128];
    snprintf(what, sizeof what, "one key derivation (PBKDF2-HMAC-SHA256, %u iterations)",
             ZRK_ConfigCipher::kIterations);
    Line(what, BestMs([&] {
             const std::vector<uint8_t>& image = sealed[next++ % sealed.size()];
             return ZRK_ConfigCipher::Open(image.data(), image.size(), "bench key", plain, &err) == 1;
         }));

    Line("parse default.vcm", BestMs([&] {
             WPQ_ModuleFile parsed;
             return parsed.ParseFile(defaultFile.c_str(), &err) == 1;
         }));
    Line("list of installed modules (LoadModules, every file parsed)", BestMs([&] {
             ZRK_ClsModuleList list;
             return list.LoadModules(dir, userDir, &err) == 1;
         }));
    Line("default module load (parse + build)", BestMs([&] {
             ZRK_ClsModule module;
             return module.Load(defaultFile.c_str(), &err) == 1;
         }));
    Line("run's module, full list then LoadModule", BestMs([&] {
             ZRK_ClsModuleList list;
             ZRK_ClsModule module;
             return list.LoadModules(dir, userDir, &err) && list.LoadModule(name, &module, &err);
         }));
    Line("run's module, header list then LoadModule", BestMs([&] {
             ZRK_ClsModuleList list;
             ZRK_ClsModule module;
             return list.LoadModuleHeaders(dir, userDir, &err) && list.LoadModule(name, &module, &err);
         }));
    std::string rm = std::string("rm -rf ") + home;
    return system(rm.c_str()) == 0 ? 0 : 1;
}
