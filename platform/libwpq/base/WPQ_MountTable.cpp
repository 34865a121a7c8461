/*
 * Turns the text of mountinfo into mount records, and those into a map from device number to a
 * pseudo flag. Data runs from ReadText through ParseText, ParseLine and Unescape to Load, after
 * which IsPseudoDevice answers from the map alone. The parsing and type tests are static and need
 * no loaded table. Load rewrites the map without a lock, so it must not run while another thread
 * queries the same object.
 */
#include "base/WPQ_MountTable.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <linux/magic.h>
#include <sstream>

namespace
{

// The kernel's pseudo file systems: their files are the kernel's state
// (processes, devices, control groups, tracing), which gdu and ncdu leave
// out of a walk as well.
const char* const kPseudoTypes[] = {
    "proc",   "sysfs", "devtmpfs", "devpts",  "cgroup", "cgroup2",   "debugfs",     "tracefs",  "securityfs",
    "pstore", "bpf",   "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "efivarfs",
};

} // namespace

bool WPQ_MountTable::ParseLine(const std::string& line, WPQ_Mount* mount)
{
    // id parent major:minor root mount-point options [optional...] - fs source super-options
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, options, word;
    if (!(fields >> id >> parent >> device >> root >> mountPoint >> options)) return false;
    // The number of optional fields varies, from none upwards, so they are skipped until the lone
    // "-" that ends them.
    while (fields >> word && word != "-") {
    }
    std::string fs, source;
    // The loop above also ends when the line runs out; word is then something other than "-", and
    // the line is refused.
    if (word != "-" || !(fields >> fs >> source)) return false;
    unsigned major = 0, minor = 0;
    if (sscanf(device.c_str(), "%u:%u", &major, &minor) != 2) return false;
    // The record is filled only from here, after every check has passed, so a refused line leaves
    // *mount as it was.
    mount->id = uint32_t(strtoul(id.c_str(), nullptr, 10));
    mount->major = major;
    mount->minor = minor;
    mount->root = Unescape(root);
    mount->mountPoint = Unescape(mountPoint);
    mount->options = options;
    mount->fsType = Unescape(fs);
    mount->source = Unescape(source);
    return true;
}

std::vector<WPQ_Mount> WPQ_MountTable::ParseText(const std::string& text)
{
    std::vector<WPQ_Mount> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        WPQ_Mount mount;
        if (ParseLine(line, &mount)) mounts.push_back(std::move(mount));
    }
    return mounts;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string WPQ_MountTable::Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The first digit may be at most 3, which keeps the value within one byte: \040 gives 0 *
        // 64 + 4 * 8 + 0 = 32, a blank, and \377 gives 255. A backslash without three such digits
        // is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' && text[i + 2] >= '0' &&
            text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

int WPQ_MountTable::ReadText(std::string* text, uint32_t* err)
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in) {
        // A stream need not set errno when it fails to open, so ENOENT stands in for 0 and err
        // never reports success.
        if (err) *err = ZRK_ErrorFromErrno(errno ? errno : ENOENT);
        return 0;
    }
    std::ostringstream all;
    // Copied until the stream ends, because files under /proc report a size of 0 and cannot be
    // read by their length.
    all << in.rdbuf();
    *text = all.str();
    return 1;
}

int WPQ_MountTable::Read(std::vector<WPQ_Mount>* mounts, uint32_t* err)
{
    std::string text;
    if (!ReadText(&text, err)) return 0;
    *mounts = ParseText(text);
    return 1;
}

bool WPQ_MountTable::IsPseudoFsType(const char* type)
{
    if (!type) return false;
    for (const char* name : kPseudoTypes)
        if (strcmp(type, name) == 0) return true;
    return false;
}

bool WPQ_MountTable::IsPseudoFsMagic(int64_t magic)
{
    static const int64_t kMagics[] = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC,    DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
        DEBUGFS_MAGIC,    TRACEFS_MAGIC,  SECURITYFS_MAGIC,   PSTOREFS_MAGIC,     BPF_FS_MAGIC,
        HUGETLBFS_MAGIC,  BINFMTFS_MAGIC, EFIVARFS_MAGIC,
        0x62656570, // configfs
        0x65735543, // fusectl
        0x19800202, // mqueue
    };
    // Only the low 32 bits count, so a number with its top bit set matches whether or not it was
    // sign-extended: 0xFFFFFFFF80000001 equals 0x80000001.
    for (int64_t m : kMagics)
        if (uint32_t(m) == uint32_t(magic)) return true;
    return false;
}

void WPQ_MountTable::Load()
{
    std::vector<WPQ_Mount> mounts;
    uint32_t err = 0;
    // A failed read loads an empty list, which drops what an earlier Load knew and makes every
    // device unknown (-1).
    if (!Read(&mounts, &err)) mounts.clear();
    Load(mounts);
}

void WPQ_MountTable::Load(const std::vector<WPQ_Mount>& mounts)
{
    m_devices.clear();
    for (const WPQ_Mount& m : mounts) {
        // One device is one file system, whatever number of places mount it.
        bool& pseudo = m_devices[Device(m.major, m.minor)];
        // A new device starts as false, and once one of its mounts is pseudo it stays so, whatever
        // the order of the lines.
        pseudo = pseudo || IsPseudoFsType(m.fsType.c_str());
    }
}

int WPQ_MountTable::IsPseudoDevice(uint64_t device) const
{
    // The key must be built by Device: 8:1 is 0x800000001 there, which differs from the system's
    // own packing of st_dev.
    auto it = m_devices.find(device);
    if (it == m_devices.end()) return -1;
    return it->second ? 1 : 0;
}
