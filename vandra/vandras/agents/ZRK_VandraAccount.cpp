#include "agents/ZRK_VandraAccount.h"

#include "ZRK_Capabilities.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Home.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "agents/ZRK_VandraCtrl.h"
#include "agents/ZRK_VandrasOptions.h"
#include "protocol/ZRK_VandraLoginRoute.h"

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

const char* const ZRK_VandraAccount::kCapabilityNames[] = {"CAP_DAC_READ_SEARCH", "CAP_AUDIT_WRITE"};
const size_t ZRK_VandraAccount::kCapabilityCount = sizeof kCapabilityNames / sizeof kCapabilityNames[0];

namespace
{

// The numbers of kCapabilityNames, in the same order.
const int kCapabilities[] = {CAP_DAC_READ_SEARCH, CAP_AUDIT_WRITE};
static_assert(sizeof kCapabilities / sizeof kCapabilities[0] == 2, "one number per name");

// An account's entry, with the buffer its texts live in.
struct Account {
    struct passwd entry = {};
    std::vector<char> buffer = std::vector<char>(16384);
};

int FindAccount(const char* name, Account* account)
{
    struct passwd* found = nullptr;
    return getpwnam_r(name, &account->entry, account->buffer.data(), account->buffer.size(), &found) == 0 && found;
}

int FindAccount(uid_t uid, Account* account)
{
    struct passwd* found = nullptr;
    return getpwuid_r(uid, &account->entry, account->buffer.data(), account->buffer.size(), &found) == 0 && found;
}

std::string GroupName(gid_t gid)
{
    struct group entry, *found = nullptr;
    std::vector<char> buffer(16384);
    return getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found ? std::string(found->gr_name)
                                                                                       : std::to_string(gid);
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

// This process's command line as root types it again to start the server
// on folder as its owner, with no capability (root's capabilities end with
// the change of user):
// "setpriv --reuid=nobody --regid=nogroup --init-groups env VANDRA_HOME=/srv/x vandras -console".
std::string CommandAs(uid_t owner, const char* folder)
{
    Account account;
    std::string command =
        FindAccount(owner, &account)
            ? "setpriv --reuid=" + Quoted(account.entry.pw_name) +
                  " --regid=" + Quoted(GroupName(account.entry.pw_gid)) + " --init-groups"
            : "setpriv --reuid=" + std::to_string(owner) + " --regid=" + std::to_string(owner) + " --clear-groups";
    command += " env VANDRA_HOME=" + Quoted(folder);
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

// After the change of user: mask in the permitted and effective sets only
// (nothing inheritable, nothing ambient: the programs the server starts get
// none), and no way to gain more.
int Keep(uint64_t mask)
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    for (int i = 0; i < 2; ++i)
        data[i].effective = data[i].permitted = uint32_t(mask >> (32 * i));
    if (syscall(SYS_capset, &header, data) != 0) return 0;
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

std::string ServiceFolder()
{
    const std::string socket = ZRK_VandraLoginRoute::kServiceSocket;
    return socket.substr(0, socket.rfind('/'));
}

int SocketChosen()
{
    const char* chosen = getenv("VANDRA_SOCKET");
    return chosen && *chosen;
}

// The folder of the service's socket, made by root for the account when it
// is missing (as the unit's RuntimeDirectory), so that the account can put
// its socket where local clients look for it. One that is there is left as
// it is; GetServerSocket decides whether the account can use it.
void MakeServiceFolder(const struct passwd& account)
{
    if (SocketChosen()) return;
    const std::string folder = ServiceFolder();
    if (mkdir(folder.c_str(), 0755) != 0) {
        if (errno != EEXIST)
            fprintf(stderr, "vandras: cannot make %s for the local socket: %s\n", folder.c_str(), strerror(errno));
        return;
    }
    if (chown(folder.c_str(), account.pw_uid, account.pw_gid) != 0 || chmod(folder.c_str(), 0755) != 0) {
        fprintf(stderr, "vandras: cannot give %s to %s: %s\n", folder.c_str(), account.pw_name, strerror(errno));
        rmdir(folder.c_str());
    }
}

// root on a folder of the server's account becomes that account (after
// making the folder of the service's socket for a server that listens, not
// for -setup); on a folder of any other account it refuses to start. Nothing to do for any other
// process, for a folder root owns, and for one others may write (refused
// later with its mode).
int AdoptFolderOwner(const std::string& name, int listens, uint32_t* code)
{
    if (geteuid() != 0) return 1;
    char folder[ZRK_PATH_SIZE] = "";
    uint32_t err = 0;
    struct stat st;
    // No folder to name or make: the configuration's own start-up error
    // follows.
    if (!ZRK_GetConfigDir(folder, sizeof folder, &err) || stat(folder, &st) != 0) return 1;
    if (st.st_uid == 0 || (st.st_mode & (S_IWGRP | S_IWOTH))) return 1;
    *code = ZRK_START_USER_CONFIG;
    Account owner;
    if (!FindAccount(st.st_uid, &owner)) {
        fprintf(stderr,
                "vandras: the configuration folder %s belongs to uid %u, which has no account: give it to the "
                "server's account (chown -R %s: %s) or choose another folder with VANDRA_HOME\n",
                folder, unsigned(st.st_uid), Quoted(name).c_str(), Quoted(folder).c_str());
        return 0;
    }
    if (name != owner.entry.pw_name) {
        fprintf(stderr,
                "vandras: the configuration folder %s is refused: %s (root runs the server only as its own account "
                "%s, or the one -account names)\n",
                folder, ZRK_VandraAccount::DescribeRefusal(folder).c_str(), name.c_str());
        return 0;
    }
    // The folder stays the one checked here, whatever HOME becomes.
    setenv("VANDRA_HOME", folder, 1);
    if (listens) MakeServiceFolder(owner.entry);
    if (!BecomeAccount(owner.entry)) {
        fprintf(stderr, "vandras: cannot run as %s, the owner of the configuration folder %s: %s\n",
                owner.entry.pw_name, folder, strerror(errno));
        return 0;
    }
    fprintf(stderr, "vandras: running as %s, the owner of the configuration folder %s\n", owner.entry.pw_name, folder);
    *code = 0;
    return 1;
}

} // namespace

int ZRK_VandraAccount::ReadAccount(int argc, char** argv, std::string* account, std::string* why)
{
    // The option as the server's own parser reads every option.
    ZRK_ConfigObj options("Params");
    if (!ZRK_VandrasOptions::Parse(argc, argv, &options, why)) return 0;
    char value[ZRK_VANDRA_OPTION_SIZE] = "";
    if (!options.IsFieldExists("account")) {
        *account = kDefaultAccount;
        return 1;
    }
    Account found;
    if (!options.GetField("account", value, sizeof value) || !*value) {
        *why = "-account needs the name of the server's account";
        return 0;
    }
    if (!FindAccount(value, &found)) {
        *why = std::string("-account names no account of this system - ") + value;
        return 0;
    }
    *account = value;
    return 1;
}

int ZRK_VandraAccount::Prepare(int argc, char** argv, uint32_t* code)
{
    std::string account, why;
    if (!ReadAccount(argc, argv, &account, &why)) {
        fprintf(stderr, "vandras: Invalid command line: %s\n", why.c_str());
        *code = ZRK_START_BAD_COMMAND_LINE;
        return 0;
    }
    if (!AdoptFolderOwner(account, !ZRK_VandrasOptions::IsSetup(argc, argv), code)) return 0;
    // Before any thread exists: every thread made later starts with these
    // sets cleared, so whatever a thread runs (custom commands, helpers of
    // PAM or of any library) gets none of the server's capabilities.
    uint32_t err = 0;
    if (!ZRK_ClearInheritedCapabilities(&err)) {
        fprintf(stderr, "vandras: cannot keep the server's capabilities from the programs it starts: %s\n",
                ZRK_GetErrorDescr(err));
        *code = ZRK_START_SERVICES_FAILED;
        return 0;
    }
    return 1;
}

std::string ZRK_VandraAccount::DescribeRefusal(const char* folder)
{
    std::string why = ZRK_DescribeOwnFolderRefusal(folder);
    struct stat st;
    // Another account's folder: the command that starts the server as it.
    if (!why.empty() && stat(folder, &st) == 0 && S_ISDIR(st.st_mode) && !(st.st_mode & (S_IWGRP | S_IWOTH)) &&
        st.st_uid != geteuid()) {
        Account owner;
        const std::string name = FindAccount(st.st_uid, &owner) ? owner.entry.pw_name : std::to_string(st.st_uid);
        why += ": run the server as " + name + ", without capabilities: " + CommandAs(st.st_uid, folder);
    }
    return why;
}

int ZRK_VandraAccount::GetServerSocket(const char* given, char* buffer, size_t size, std::string* note, uint32_t* err)
{
    const std::string account = given && *given ? given : kDefaultAccount;
    Account entry;
    const int service =
        !SocketChosen() && geteuid() != 0 && FindAccount(account.c_str(), &entry) && entry.entry.pw_uid == geteuid();
    if (!service) return ZRK_GetLocalSocketFile(buffer, size, err);
    // The account's own folder only: a socket in a folder others may change
    // could be replaced under the local clients.
    const std::string folder = ServiceFolder();
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        !(st.st_mode & (S_IWGRP | S_IWOTH)))
        return ZRK_StrCpyWhole(buffer, ZRK_VandraLoginRoute::kServiceSocket, size)
                   ? 1
                   : ZRK_Fail(err, ZRK_ERR_PATH_TOO_LONG);
    if (!ZRK_GetLocalSocketFile(buffer, size, err)) return 0;
    *note = "The folder " + folder + " of the local socket is " +
            (stat(folder.c_str(), &st) != 0 ? std::string("missing")
                                            : "not the account " + account + "'s own, or others may write it") +
            ": local accounts cannot reach this server (as root: install -d -o " + account + " -g " +
            GroupName(entry.entry.pw_gid) + " -m 0755 " + folder + "); it listens at " + buffer;
    return 1;
}
