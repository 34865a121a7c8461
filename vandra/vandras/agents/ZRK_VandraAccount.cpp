#include "agents/ZRK_VandraAccount.h"

#include "ZRK_FileSys.h"
#include "ZRK_Home.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "agents/ZRK_VandraCtrl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

const char* const ZRK_VandraAccount::kCapabilityNames[] = {
    "CAP_DAC_OVERRIDE", "CAP_DAC_READ_SEARCH", "CAP_CHOWN", "CAP_FOWNER", "CAP_FSETID", "CAP_AUDIT_WRITE",
};
const size_t ZRK_VandraAccount::kCapabilityCount = sizeof kCapabilityNames / sizeof kCapabilityNames[0];

namespace
{

// The numbers of kCapabilityNames, in the same order.
const int kCapabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_CHOWN, CAP_FOWNER, CAP_FSETID, CAP_AUDIT_WRITE};
static_assert(sizeof kCapabilities / sizeof kCapabilities[0] == 6, "one number per name");

std::string AccountName(uid_t uid)
{
    char name[260];
    return ZRK_GetUserNameOf(uid, name, sizeof name) ? std::string(name) : std::to_string(uid);
}

// A word as a shell reads it back unchanged.
std::string Quoted(const std::string& word)
{
    if (!word.empty() &&
        word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./=:,@%+-") ==
            std::string::npos)
        return word;
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// This process's command line as the administrator would type it again as
// account, with what every Linux system has (util-linux's setpriv; sudo may be
// missing): "setpriv --reuid=vandra --regid=vandra --init-groups env
// VANDRA_HOME=/var/lib/vandra vandras -console". The group is the account's
// own.
std::string CommandAs(uid_t uid, const std::string& account)
{
    struct passwd entry, *found = nullptr;
    struct group groupEntry, *groupFound = nullptr;
    std::vector<char> buffer(16384), groupBuffer(16384);
    std::string group = account;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        group = getgrgid_r(found->pw_gid, &groupEntry, groupBuffer.data(), groupBuffer.size(), &groupFound) == 0 &&
                        groupFound
                    ? std::string(groupFound->gr_name)
                    : std::to_string(found->pw_gid);
    std::string command = "setpriv --reuid=" + Quoted(account) + " --regid=" + Quoted(group) + " --init-groups env";
    const char* home = getenv("VANDRA_HOME");
    if (home && *home) command += " VANDRA_HOME=" + Quoted(home);
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string word;
    while (std::getline(in, word, '\0'))
        command += " " + Quoted(word);
    return command;
}

// The unit's capabilities that this process holds (a container may hold
// fewer than root elsewhere).
uint64_t HeldUnitCapabilities()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return 0;
    const uint64_t held = uint64_t(data[0].permitted) | (uint64_t(data[1].permitted) << 32);
    uint64_t mask = 0;
    for (int cap : kCapabilities)
        mask |= uint64_t(1) << cap;
    return mask & held;
}

// Every capability but those of mask leaves the bounding set (while this
// process is still root, which may drop them).
int DropOthers(uint64_t mask)
{
    for (int cap = 0; cap <= CAP_LAST_CAP; ++cap)
        if (!(mask & (uint64_t(1) << cap)) && prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) return 0;
    return 1;
}

// After the change of user: mask in the permitted, effective and inheritable
// sets and the ambient set (the programs a command action starts get them
// as under systemd), and no way to gain more.
int Keep(uint64_t mask)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    for (int i = 0; i < 2; ++i)
        data[i].effective = data[i].permitted = data[i].inheritable = uint32_t(mask >> (32 * i));
    if (syscall(SYS_capset, &header, data) != 0) return 0;
    for (int cap : kCapabilities)
        if ((mask & (uint64_t(1) << cap)) && prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0) return 0;
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 ? 1 : 0;
}

// Becomes the account: groups, group, user (the unit's capabilities kept
// across), then its environment; 0 with errno on a failed step.
int BecomeAccount(const struct passwd& account)
{
    const uint64_t mask = HeldUnitCapabilities();
    if (!DropOthers(mask) || prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) return 0;
    if (initgroups(account.pw_name, account.pw_gid) != 0) return 0;
    if (setresgid(account.pw_gid, account.pw_gid, account.pw_gid) != 0) return 0;
    if (setresuid(account.pw_uid, account.pw_uid, account.pw_uid) != 0) return 0;
    if (!Keep(mask)) return 0;
    prctl(PR_SET_KEEPCAPS, 0, 0, 0, 0);
    setenv("HOME", account.pw_dir, 1);
    setenv("USER", account.pw_name, 1);
    setenv("LOGNAME", account.pw_name, 1);
    return 1;
}

} // namespace

std::string ZRK_VandraAccount::DescribeRefusal(const char* folder)
{
    std::string why = ZRK_DescribeOwnFolderRefusal(folder);
    struct stat st;
    // Another account's folder: the command that starts the server as it.
    if (!why.empty() && stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & (S_IWGRP | S_IWOTH)) &&
        st.st_uid != geteuid()) {
        const std::string owner = AccountName(st.st_uid);
        why += ": run the server as " + owner + ": " + CommandAs(st.st_uid, owner);
    }
    return why;
}

int ZRK_VandraAccount::AdoptFolderOwner(uint32_t* code)
{
    if (geteuid() != 0) return 1;
    char folder[ZRK_PATH_SIZE] = "";
    uint32_t err = 0;
    struct stat st;
    // No folder to name or make: the configuration's own start-up error
    // follows. A folder root owns, or one others may write, stays as it is.
    if (!ZRK_GetConfigDir(folder, sizeof folder, &err) || stat(folder, &st) != 0) return 1;
    if (st.st_uid == 0 || (st.st_mode & (S_IWGRP | S_IWOTH))) return 1;
    struct passwd entry, *account = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &account) != 0 || !account) {
        fprintf(stderr,
                "vandras: the configuration folder %s belongs to uid %u, which has no account: give it to the "
                "server's account (chown -R vandra: %s) or choose another folder with VANDRA_HOME\n",
                folder, unsigned(st.st_uid), Quoted(folder).c_str());
        *code = ZRK_START_USER_CONFIG;
        return 0;
    }
    // The folder stays the one checked here, whatever HOME becomes.
    setenv("VANDRA_HOME", folder, 1);
    if (!BecomeAccount(*account)) {
        fprintf(stderr, "vandras: cannot run as %s, the owner of the configuration folder %s: %s\n", account->pw_name,
                folder, strerror(errno));
        *code = ZRK_START_USER_CONFIG;
        return 0;
    }
    fprintf(stderr, "vandras: running as %s, the owner of the configuration folder %s\n", account->pw_name, folder);
    return 1;
}
