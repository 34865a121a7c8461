#pragma once
// The mounts of the process's mount namespace as /proc/self/mountinfo lists
// them: the one reader of that file, and the one table of the kernel's
// pseudo file systems (proc, sysfs, devtmpfs, cgroup, ...), whose files are
// the kernel's state, not data on a disk: walks leave them out (the volume
// list never shows them, a scan walks them only when one is its input).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One line of mountinfo, its escapes (\040 for a blank, ...) undone.
struct WPQ_Mount {
    uint32_t id = 0;
    unsigned major = 0, minor = 0; // the device of its files (st_dev)
    std::string root;              // the folder of the file system mounted ("/" unless a bind mount of a part)
    std::string mountPoint;
    std::string options; // the mount's own options ("rw,relatime")
    std::string fsType;
    std::string source;
};

class WPQ_MountTable
{
  public:
    // One mountinfo line; false for a line that is not one.
    static bool ParseLine(const std::string& line, WPQ_Mount* mount);
    // Every mount of a mountinfo text, in its order.
    static std::vector<WPQ_Mount> ParseText(const std::string& text);
    // The mountinfo text and the mounts of the calling process; 0 with err
    // when mountinfo cannot be read (no /proc).
    static int ReadText(std::string* text, uint32_t* err);
    static int Read(std::vector<WPQ_Mount>* mounts, uint32_t* err);
    // A text with mountinfo's escapes (\ooo: "\040" for a blank) undone.
    static std::string Unescape(const std::string& text);

    // Whether a file system type is one of the kernel's pseudo file systems.
    static bool IsPseudoFsType(const char* type);
    // The same by the magic number of statfs (f_type), for a mount the table
    // does not know. devtmpfs cannot be told from tmpfs this way (both answer
    // the tmpfs number), so only the table knows it.
    static bool IsPseudoFsMagic(int64_t magic);

    // The devices of the mounts of the calling process, each marked pseudo
    // or not; empty when mountinfo cannot be read.
    void Load();
    // The same from mounts read before (Read).
    void Load(const std::vector<WPQ_Mount>& mounts);
    // 1 pseudo, 0 not, -1 a device the table does not know.
    int IsPseudoDevice(uint64_t device) const;
    // A device number as the table and the walk compare them.
    static uint64_t Device(unsigned major, unsigned minor) { return (uint64_t(major) << 32) | minor; }

  private:
    std::unordered_map<uint64_t, bool> m_devices;
};
