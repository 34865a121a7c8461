#include "net/WPQ_SmbClient.h"

#include "ZRK_Error.h"
#include "ZRK_StdMutex.h"
#include "net/WPQ_SmbLibrary.h"
#include "net/WPQ_SmbLogins.h"

#include <cerrno>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace
{

// The process's one libsmbclient context and the lock that every call into
// the library holds. The library keeps process-wide state (its talloc stack
// frames, its configuration) that only its own thread support would make
// per-thread, and the distribution's build does not export that support:
// two threads inside the library at once corrupt its memory even with a
// context each. One context also means one connection and one logon per
// server for the whole process, as smbclient has.
class SharedContext
{
  public:
    ~SharedContext()
    {
        if (m_ctx) m_api->freeContext(m_ctx, 1);
    }
    ZRK_StdMutex& Lock() ZRK_RETURN_CAPABILITY(m_lock) { return m_lock; }
    // The context, made on first use (the library is loaded then); sessions
    // made before the last change of the logins table are dropped first. Null
    // with err when it cannot be made.
    SMBCCTX* Get(uint32_t* err) ZRK_REQUIRES(m_lock)
    {
        if (!m_ctx && !Make(err)) return nullptr;
        uint64_t generation = WPQ_SmbLogins::Instance().GetGeneration();
        if (generation != m_generation) {
            m_api->getFunctionPurgeCachedServers(m_ctx)(m_ctx);
            m_generation = generation;
        }
        return m_ctx;
    }

  private:
    int Make(uint32_t* err) ZRK_REQUIRES(m_lock)
    {
        const WPQ_SmbLibrary::Api* api = WPQ_SmbLibrary::Get(err);
        if (!api) return 0;
        SMBCCTX* ctx = api->newContext();
        if (!ctx) {
            *err = ZRK_ErrorFromErrno();
            return 0;
        }
        api->setDebug(ctx, 0);
        api->setFunctionAuthDataWithContext(ctx, &WPQ_SmbClient::AuthCallback);
        if (!api->initContext(ctx)) {
            *err = ZRK_ErrorFromErrno();
            api->freeContext(ctx, 1);
            return 0;
        }
        m_api = api;
        m_ctx = ctx;
        m_generation = WPQ_SmbLogins::Instance().GetGeneration();
        return 1;
    }

    ZRK_StdMutex m_lock;
    const WPQ_SmbLibrary::Api* m_api = nullptr; // set with m_ctx
    SMBCCTX* m_ctx ZRK_GUARDED_BY(m_lock) = nullptr;
    uint64_t m_generation ZRK_GUARDED_BY(m_lock) = 0;
};

SharedContext& Shared()
{
    static SharedContext shared;
    return shared;
}

// The library's functions, for calls on a context Get has made (it is loaded
// by then).
const WPQ_SmbLibrary::Api& Smb()
{
    return *WPQ_SmbLibrary::Get(nullptr);
}

void CopyText(char* buffer, int size, const std::string& text)
{
    if (size <= 0) return;
    size_t n = text.size() < size_t(size) ? text.size() : size_t(size) - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// An entry of a listing, from the server's own record (no stat: building one
// per entry costs libsmbclient more than the request).
void FillFromInfo(WPQ_SmbClient::Entry* e, const libsmb_file_info& info)
{
    e->isDir = (info.attrs & 0x10) != 0;
    e->size = info.size;
    e->allocated = (info.size + 511) / 512 * 512;
    e->dosAttributes = info.attrs;
    e->modification = info.mtime_ts;
    e->access = info.atime_ts;
    e->change = info.ctime_ts;
    e->creation = info.btime_ts;
}

// The entry of a stat: the kind gives the attribute bits (directory or plain file).
void FillFromStat(WPQ_SmbClient::Entry* e, const struct stat& st)
{
    e->isDir = S_ISDIR(st.st_mode);
    e->size = uint64_t(st.st_size);
    e->allocated = uint64_t(st.st_blocks) * 512;
    e->dosAttributes = e->isDir ? 0x10 : 0x20;
    e->modification = st.st_mtim;
    e->access = st.st_atim;
    e->change = st.st_ctim;
    e->creation = timespec{};
}

} // namespace

WPQ_SmbClient::WPQ_SmbClient(uint32_t timeoutMs) : m_timeout(timeoutMs) {}

WPQ_SmbClient::~WPQ_SmbClient() = default;

int WPQ_SmbClient::IsValid()
{
    ZRK_StdLock lock(Shared().Lock());
    return Shared().Get(&m_initError) != nullptr;
}

void WPQ_SmbClient::AuthCallback(SMBCCTX* ctx, const char* server, const char* share, char* workgroup,
                                 int workgroupSize, char* user, int userSize, char* password, int passwordSize)
{
    auto* self = static_cast<WPQ_SmbClient*>(Smb().getOptionUserData(ctx));
    uint16_t port = 0;
    if (self) {
        self->m_loggedOn = true;
        port = self->m_port;
    }
    // The server's own pipe share stands for the server.
    std::string name = std::string("//") + (server ? server : "");
    if (port) name += ":" + std::to_string(port);
    if (share && *share && strcasecmp(share, "IPC$") != 0) name += std::string("/") + share;
    WPQ_NetworkPath path;
    WPQ_SmbLogin login;
    if (!path.Parse(name.c_str()) || !WPQ_SmbLogins::Instance().Find(path, &login)) {
        CopyText(user, userSize, "");
        CopyText(password, passwordSize, "");
        return;
    }
    if (!login.domain.empty()) CopyText(workgroup, workgroupSize, login.domain);
    CopyText(user, userSize, login.user);
    CopyText(password, passwordSize, login.password);
}

void WPQ_SmbClient::Begin(SMBCCTX* ctx, const WPQ_NetworkPath& path)
{
    Smb().setOptionUserData(ctx, this);
    Smb().setTimeout(ctx, int(m_timeout));
    m_port = path.Port();
    m_loggedOn = false;
    errno = 0;
}

uint32_t WPQ_SmbClient::ErrorOfCall() const
{
    int e = errno;
    if ((e == EACCES || e == EPERM) && m_loggedOn) return ZRK_ERR_LOGON_FAILED;
    return ZRK_ErrorFromErrno(e);
}

int WPQ_SmbClient::OpenDir(const WPQ_NetworkPath& path, uint32_t* err)
{
    CloseDir();
    const std::string url = path.Url();
    // The whole listing is copied out under the lock: the server sent it
    // whole anyway, and the caller then reads it without holding the lock.
    ZRK_StdLock lock(Shared().Lock());
    SMBCCTX* ctx = Shared().Get(err);
    if (!ctx) return 0;
    Begin(ctx, path);
    SMBCFILE* dir = Smb().getFunctionOpendir(ctx)(ctx, url.c_str());
    if (!dir) {
        *err = ErrorOfCall();
        return 0;
    }
    auto readdir = Smb().getFunctionReaddirPlus(ctx);
    while (const libsmb_file_info* info = readdir(ctx, dir)) {
        const char* name = info->name;
        if (!name || !*name || (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))) continue;
        Entry e;
        FillFromInfo(&e, *info);
        e.name = nullptr;
        m_nameOffsets.push_back(m_names.size());
        m_names.insert(m_names.end(), name, name + strlen(name) + 1);
        m_entries.push_back(e);
    }
    Smb().getFunctionClosedir(ctx)(ctx, dir);
    return 1;
}

int WPQ_SmbClient::ReadDir(Entry* entry)
{
    if (m_next >= m_entries.size()) return 0;
    *entry = m_entries[m_next];
    entry->name = &m_names[m_nameOffsets[m_next]];
    ++m_next;
    return 1;
}

void WPQ_SmbClient::CloseDir()
{
    m_entries.clear();
    m_names.clear();
    m_nameOffsets.clear();
    m_next = 0;
}

int WPQ_SmbClient::Stat(const WPQ_NetworkPath& path, Entry* entry, uint32_t* err)
{
    const std::string url = path.Url();
    struct stat st;
    ZRK_StdLock lock(Shared().Lock());
    SMBCCTX* ctx = Shared().Get(err);
    if (!ctx) return 0;
    Begin(ctx, path);
    if (Smb().getFunctionStat(ctx)(ctx, url.c_str(), &st) != 0) {
        *err = ErrorOfCall();
        return 0;
    }
    size_t slash = path.Path().rfind('/');
    m_name = slash == std::string::npos ? path.Share() : path.Path().substr(slash + 1);
    FillFromStat(entry, st);
    entry->name = m_name.c_str();
    return 1;
}

int WPQ_SmbClient::ListShares(const WPQ_NetworkPath& server, std::vector<Share>* shares, uint32_t* err)
{
    const std::string url = "smb://" + server.HostKey() + "/";
    ZRK_StdLock lock(Shared().Lock());
    SMBCCTX* ctx = Shared().Get(err);
    if (!ctx) return 0;
    Begin(ctx, server);
    SMBCFILE* dir = Smb().getFunctionOpendir(ctx)(ctx, url.c_str());
    if (!dir) {
        *err = ErrorOfCall();
        return 0;
    }
    auto readdir = Smb().getFunctionReaddir(ctx);
    while (struct smbc_dirent* e = readdir(ctx, dir)) {
        Share share;
        share.name = e->name;
        share.comment = e->comment ? e->comment : "";
        share.type = e->smbc_type;
        shares->push_back(std::move(share));
    }
    Smb().getFunctionClosedir(ctx)(ctx, dir);
    return 1;
}

int WPQ_SmbClient::GetShareSpace(const WPQ_NetworkPath& share, uint64_t* total, uint64_t* free, uint32_t* err)
{
    WPQ_NetworkPath root;
    root.Parse(share.ShareName().c_str());
    std::string url = root.Url();
    struct statvfs vfs;
    ZRK_StdLock lock(Shared().Lock());
    SMBCCTX* ctx = Shared().Get(err);
    if (!ctx) return 0;
    Begin(ctx, share);
    if (Smb().getFunctionStatVFS(ctx)(ctx, const_cast<char*>(url.c_str()), &vfs) != 0) {
        *err = ErrorOfCall();
        return 0;
    }
    // libsmbclient puts the bytes per sector into f_bsize and the sectors per
    // allocation unit into f_frsize; the counts are allocation units.
    uint64_t unit = uint64_t(vfs.f_bsize) * (vfs.f_frsize ? uint64_t(vfs.f_frsize) : 1);
    *total = uint64_t(vfs.f_blocks) * unit;
    *free = uint64_t(vfs.f_bavail) * unit;
    return 1;
}

int WPQ_SmbClient::BrowseServers(std::vector<std::string>* hosts, uint32_t* err)
{
    WPQ_NetworkPath none;
    ZRK_StdLock lock(Shared().Lock());
    SMBCCTX* ctx = Shared().Get(err);
    if (!ctx) return 0;
    Begin(ctx, none);
    auto opendir = Smb().getFunctionOpendir(ctx);
    auto readdir = Smb().getFunctionReaddir(ctx);
    auto closedir = Smb().getFunctionClosedir(ctx);
    SMBCFILE* top = opendir(ctx, "smb://");
    if (!top) return 1; // no browse service answers: nothing to find this way
    std::vector<std::string> groups;
    while (struct smbc_dirent* e = readdir(ctx, top))
        if (e->smbc_type == SMBC_WORKGROUP) groups.push_back(e->name);
    closedir(ctx, top);
    for (const std::string& group : groups) {
        std::string url = "smb://";
        WPQ_NetworkPath::AppendEscaped(&url, group.data(), group.size());
        SMBCFILE* dir = opendir(ctx, url.c_str());
        if (!dir) continue;
        while (struct smbc_dirent* e = readdir(ctx, dir))
            if (e->smbc_type == SMBC_SERVER) hosts->push_back(e->name);
        closedir(ctx, dir);
    }
    return 1;
}
