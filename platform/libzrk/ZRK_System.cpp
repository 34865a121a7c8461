#include "ZRK_System.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <fstream>
#include <linux/capability.h>
#include <malloc.h>
#include <openssl/crypto.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

int ZRK_GetHostName(char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    // Every new command takes the host name as its default, and a command
    // list read from a server makes a thousand of them, on a few threads:
    // each thread asks the system (a system call) at most once a second and
    // keeps the name itself, so threads making commands never wait on one
    // another.
    struct Cache {
        char name[HOST_NAME_MAX + 1];
        uint64_t readAt = 0;
        bool known = false;
    };
    thread_local Cache cache;
    const uint64_t now = ZRK_MonotonicMs();
    if (!cache.known || now - cache.readAt >= 1000) {
        cache.known = gethostname(cache.name, sizeof cache.name) == 0;
        cache.name[HOST_NAME_MAX] = '\0'; // gethostname need not terminate a cut name
        cache.readAt = now;
    }
    if (!cache.known) return 0;
    return ZRK_StrCpyWhole(buffer, cache.name, size);
}

int ZRK_GetUserNameOf(uint32_t uid, char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    struct passwd pw;
    struct passwd* found = nullptr;
    char scratch[4096];
    if (getpwuid_r(static_cast<uid_t>(uid), &pw, scratch, sizeof scratch, &found) == 0 && found && found->pw_name)
        return ZRK_StrCpyWhole(buffer, found->pw_name, size);
    if (ZRK_Format(buffer, size, "%u", static_cast<unsigned>(uid))) return 1;
    buffer[0] = '\0';
    return 0;
}

int ZRK_GetUserName(char* buffer, uint32_t size)
{
    return ZRK_GetUserNameOf(static_cast<uint32_t>(geteuid()), buffer, size);
}

uint32_t ZRK_GetProcId()
{
    return static_cast<uint32_t>(getpid());
}

namespace
{

// A program makes and frees large object sets again and again: a client's
// command list of a thousand commands is 41 MB of objects each time it is
// read, a server's reply trees and report views alike. The allocator gives
// freed memory at the top of a heap back to the system beyond 128 KB (and a
// thread's heap whole once it is empty), so the next set faults every page
// in again: about 100 ms for that list on a virtual machine, six times its
// reading. Up to 128 MB of freed memory is kept for the next set instead,
// and a heap that grows takes 16 MB more at once (address space only, until
// it is used), which a heap keeps when it gives memory back; a program's
// peak is unchanged.
constexpr int kKeptFreedHeap = 128 << 20;
constexpr int kHeapGrowth = 16 << 20;

void KeepFreedHeap()
{
    mallopt(M_TRIM_THRESHOLD, kKeptFreedHeap);
    mallopt(M_TOP_PAD, kHeapGrowth);
}

} // namespace

int ZRK_InitSystem(uint32_t flags)
{
    (void)flags;
    if (signal(SIGPIPE, SIG_IGN) == SIG_ERR) return 0;
    setlocale(LC_CTYPE, "");
    // OpenSSL's exit handler frees its algorithm and provider tables piece
    // by piece in every process that opened its configuration; the exiting
    // process hands that memory back at once. (It stays reachable, so leak
    // checkers do not count it.) Only the first initialisation decides, so
    // this comes before any use of OpenSSL.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1) return 0;
    KeepFreedHeap();
    return 1;
}

void ZRK_ReleaseFreedMemory()
{
    malloc_trim(0);
}

void ZRK_Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t ZRK_GetCpuCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<uint32_t>(n);
    }
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1u;
}

int ZRK_GetMemoryStatus(uint64_t* total, uint64_t* available, uint32_t* err)
{
    std::ifstream in("/proc/meminfo");
    if (!in) {
        if (err) *err = ZRK_ErrorFromErrno();
        return 0;
    }
    uint64_t totalKb = 0, availableKb = 0;
    bool haveTotal = false, haveAvailable = false;
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemTotal:") totalKb = value, haveTotal = true;
        if (key == "MemAvailable:") availableKb = value, haveAvailable = true;
    }
    if (!haveTotal || !haveAvailable) {
        if (err) *err = ZRK_ERR_NOT_FOUND;
        return 0;
    }
    if (total) *total = totalKb * 1024;
    if (available) *available = availableKb * 1024;
    return 1;
}

int ZRK_GetMemoryUsage(uint64_t* resident, uint64_t* virtualSize, uint32_t* err)
{
    // Pages: the whole size first, then the resident ones.
    std::ifstream in("/proc/self/statm");
    uint64_t sizePages = 0, residentPages = 0;
    if (!in || !(in >> sizePages >> residentPages)) {
        if (err) *err = in ? ZRK_ERR_BAD_FORMAT : ZRK_ErrorFromErrno();
        return 0;
    }
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    if (resident) *resident = residentPages * page;
    if (virtualSize) *virtualSize = sizePages * page;
    return 1;
}

int ZRK_GetExeFileName(char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    char path[ZRK_PATH_SIZE];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof path - 1)) return 0;
    path[n] = '\0';
    return ZRK_StrCpyWhole(buffer, path, size);
}

int ZRK_IsGuiThemed()
{
    return 1;
}

namespace
{

// The effective capability set of this process (the first 64 bits).
uint64_t EffectiveCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return 0;
    return uint64_t(data[0].effective) | uint64_t(data[1].effective) << 32;
}

} // namespace

int ZRK_ElevatePermissions(uint32_t copyFlags, uint32_t* err)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    uint64_t held = EffectiveCapabilities();
    std::string missing;
    if ((copyFlags & 0x2) && !(held & (uint64_t(1) << CAP_CHOWN))) missing += " CAP_CHOWN (owners)";
    if ((copyFlags & 0x8) && !(held & (uint64_t(1) << CAP_FOWNER))) missing += " CAP_FOWNER (access lists)";
    if (!missing.empty()) {
        report(ZRK_LEVEL_WARNING, "ZRK_ElevatePermissions: missing capabilities -%s", missing.c_str());
        if (err) *err = EPERM;
        return 0;
    }
    return 1;
}
