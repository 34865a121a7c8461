/*
 * Lists a directory, and on request the tree below it, as two linked lists of directories and
 * files whose items and names live in a memory pool. Parse reads all names, charges them to a
 * budget shared by the whole tree, sorts and filters them, descends through child objects hung on
 * the directory items, and ends with a SHA-256 signature of its own level. When Parse fails, the
 * lists are left empty. Serialize and Deserialize carry the same structure, signature included,
 * through a configuration tree without reading the disk.
 */
#include "ZRK_Directory.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "ZRK_Fd.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_System.h"
#include "ZRK_Time.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <new>
#include <openssl/evp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// One name as read from the directory, held until all are read and sorted. st has meaning only
// when haveStat is set.
struct Entry {
    std::string name;
    struct stat st;
    bool haveStat;
    bool isDir;
};

void OwnerName(uid_t uid, char* buffer, size_t size)
{
    ZRK_GetUserNameOf(static_cast<uint32_t>(uid), buffer, static_cast<uint32_t>(size));
}

} // namespace

ZRK_Directory::ZRK_Directory(ZRK_Directory* parent) : m_parent(parent) {}

ZRK_Directory::~ZRK_Directory()
{
    Clear();
}

// Empties the lists and the signature but leaves path, filter, limits and callback alone. The
// child listings are separate heap objects reached only through pool items, so they must be
// deleted before the pool is cleared. Only m_dirList is walked, so a file item must never carry a
// subDir.
void ZRK_Directory::Clear()
{
    for (tagZRK_DIR_ITEM* item = m_dirList.first; item; item = item->next)
        delete item->subDir;
    m_dirList = {nullptr, nullptr, 0};
    m_fileList = {nullptr, nullptr, 0};
    m_pool.ClearAll();
    memset(m_signature, 0, sizeof(m_signature));
}

// Memory from here is never freed piece by piece; it goes when Clear empties the pool.
void* ZRK_Directory::Allocate(size_t size)
{
    // Names are at most a path long, far below a pool page.
    return size <= ZRK_MemPool1::kPageData ? m_pool.AllocBuffer(static_cast<uint32_t>(size)) : nullptr;
}

// Makes an item that belongs to no list yet, with its own copy of the name. An item that is never
// appended still goes with the pool, so callers need not free it on failure.
tagZRK_DIR_ITEM* ZRK_Directory::NewItem(const char* name)
{
    size_t length = strlen(name) + 1;
    auto* item = static_cast<tagZRK_DIR_ITEM*>(Allocate(sizeof(tagZRK_DIR_ITEM)));
    // Stays null when the item could not be allocated, so the one check below covers both
    // allocations.
    char* copy = item ? static_cast<char*>(Allocate(length)) : nullptr;
    if (!copy) return nullptr;
    memcpy(copy, name, length);
    *item = tagZRK_DIR_ITEM{copy, 0, 0, nullptr, 0, nullptr};
    return item;
}

// Adds at the tail in constant time, which keeps the sorted order in which Parse hands the items
// over.
void ZRK_Directory::Append(tagZRK_DIR_LIST* list, tagZRK_DIR_ITEM* item)
{
    if (list->last)
        list->last->next = item;
    else
        list->first = item;
    list->last = item;
    ++list->count;
}

// Exact, case-sensitive search from the front; null when the name is null or not found.
tagZRK_DIR_ITEM* ZRK_Directory::Find(const tagZRK_DIR_LIST* list, const char* name)
{
    if (!name) return nullptr;
    for (tagZRK_DIR_ITEM* item = list->first; item; item = item->next)
        if (strcmp(item->name, name) == 0) return item;
    return nullptr;
}

// Adds up the files of this level only, not those in child listings. Sizes are filled from file
// status, so a listing made without ZRK_PARSE_DETAILS generally adds up to 0.
uint64_t ZRK_Directory::GetTotalSize() const
{
    uint64_t total = 0;
    for (const tagZRK_DIR_ITEM* item = m_fileList.first; item; item = item->next)
        total += item->size;
    return total;
}

// Tries the patterns between semicolons one after another, with the spaces around each cut off:
// "*.txt; *.log" tests "*.txt" and then "*.log". An empty filter accepts every name, while an
// empty pattern between semicolons is skipped, so a filter of spaces alone accepts nothing.
bool ZRK_Directory::MatchesFilter(const char* name) const
{
    const char* p = m_fileFilter;
    if (!*p) return true;
    while (true) {
        const char* end = strchr(p, ';');
        std::string pattern(p, end ? static_cast<size_t>(end - p) : strlen(p));
        size_t b = pattern.find_first_not_of(' ');
        size_t e = pattern.find_last_not_of(' ');
        pattern = b == std::string::npos ? std::string() : pattern.substr(b, e - b + 1);
        // "*.*" means every file, as on the systems where filters come from.
        if (pattern == "*" || pattern == "*.*") return true;
        if (!pattern.empty() && fnmatch(pattern.c_str(), name, 0) == 0) return true;
        if (!end) return false;
        p = end + 1;
    }
}

// A limit of 0 means no limit. The values go into this object's own budget, which a child listing
// does not use, so they count on the listing where the parse starts.
void ZRK_Directory::SetLimits(uint32_t maxEntries, uint64_t maxBytes)
{
    m_ownBudget.maxEntries = maxEntries;
    m_ownBudget.maxBytes = maxBytes;
}

// Charges one name to the shared budget, or gives 0 with the reason in code and charges nothing.
// With maxBytes 100, "a.txt" costs 5 + 64 = 69 and fits; a second such name would make 138 and is
// refused with ZRK_ERR_TOO_LARGE.
int ZRK_Directory::Spend(const char* name, uint32_t* code)
{
    // A name's bytes and what its entry costs besides in the listing.
    const uint64_t bytes = strlen(name) + 64;
    Budget& budget = *m_budget;
    if (budget.maxEntries && budget.entries >= budget.maxEntries) {
        *code = ZRK_ERR_TOO_MANY;
        return 0;
    }
    if (budget.maxBytes && budget.bytes + bytes > budget.maxBytes) {
        *code = ZRK_ERR_TOO_LARGE;
        return 0;
    }
    ++budget.entries;
    budget.bytes += bytes;
    return 1;
}

// Drops whatever was listed so far, so a failed parse leaves no partial result. Callers pass errno
// converted as an argument, so it is read before Clear can change it.
void ZRK_Directory::Fail(uint32_t code, uint32_t* err)
{
    Clear();
    if (err) *err = code;
}

// level says how many levels below this directory are read as well: 0 lists only this one, 1 also
// the contents of its subdirectories. Filter and callback choose among files only; directories are
// listed whatever their names.
int ZRK_Directory::Parse(const char* path, const char* filter, uint32_t flags, uint32_t level, int updateAttributes,
                         uint32_t* err)
{
    Clear();
    if (!path || !*path) {
        Fail(ZRK_ERR_INVALID_ARG, err);
        return 0;
    }
    SetFullPath(path);
    if (!m_fullPath[0]) {
        Fail(ZRK_ERR_PATH_TOO_LONG, err);
        return 0;
    }
    if (!ZRK_SetText(m_fileFilter, filter ? filter : "")) {
        Fail(ZRK_ERR_TEXT_TOO_LONG, err);
        return 0;
    }
    m_parseFlags = flags;
    m_level = level;
    if (m_budget == &m_ownBudget) { // a new listing: nothing spent yet
        m_ownBudget.entries = 0;
        m_ownBudget.bytes = 0;
    }

    // O_DIRECTORY makes the open fail on anything that is not a directory.
    ZRK_Fd owned(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const int dirFd = owned.Get();
    if (!owned.IsOpen()) {
        Fail(ZRK_ErrorFromErrno(errno), err);
        return 0;
    }
    if (updateAttributes) {
        struct stat st;
        if (fstat(dirFd, &st) == 0) {
            m_attributes = ZRK_GetFileAttributes(st, path, dirFd);
            m_date.lastAccessTime = ZRK_TimespecToAbsTime(st.st_atim);
            m_date.modificationTime = ZRK_TimespecToAbsTime(st.st_mtim);
            struct statx sx;
            // Not every file system records a creation time; the mask bit tells whether this one
            // did, and the modification time stands in otherwise.
            if (statx(dirFd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
                m_date.creationTime = ZRK_UnixToAbsTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
            else
                m_date.creationTime = m_date.modificationTime;
            OwnerName(st.st_uid, m_userName, sizeof(m_userName));
        }
    }
    DIR* dir = fdopendir(dirFd);
    // A failed fdopendir leaves the descriptor with owned, so the release may come only after this
    // check.
    if (!dir) {
        Fail(ZRK_ErrorFromErrno(errno), err);
        return 0;
    }
    owned.Release(); // the stream closes it now
    // Read every name first and close the directory before descending.
    std::vector<Entry> entries;
    errno = 0;
    while (dirent* d = readdir(dir)) {
        if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
        if ((flags & ZRK_PARSE_NO_HIDDEN) && d->d_name[0] == '.') continue;
        uint32_t capped = 0;
        // Charged before filter and callback are asked, so names they later leave out count
        // against the limits too.
        if (!Spend(d->d_name, &capped)) {
            closedir(dir);
            Fail(capped, err);
            return 0;
        }
        Entry e{d->d_name, {}, false, d->d_type == DT_DIR};
        // The type from readdir is enough for a plain listing; the extra call per entry is made
        // only for details or when the file system gives no type.
        bool needStat = (flags & ZRK_PARSE_DETAILS) || d->d_type == DT_UNKNOWN;
        // Links are not followed, so a link to a directory is listed as a file and never descended
        // into, and a link back up the tree cannot cause endless recursion. When the call fails,
        // the entry stays with the type readdir gave.
        if (needStat && fstatat(dirfd(dir), d->d_name, &e.st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0) {
            e.haveStat = true;
            e.isDir = S_ISDIR(e.st.st_mode);
        }
        entries.push_back(std::move(e));
    }
    int readErr = errno;
    if (readErr) {
        closedir(dir);
        Fail(ZRK_ErrorFromErrno(readErr), err);
        return 0;
    }
    // readdir gives names in no fixed order. Sorting by bytes makes the lists, and the signature
    // computed from them, the same for the same contents.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    for (const Entry& e : entries) {
        if (e.isDir ? (flags & ZRK_PARSE_NO_DIRS) : (flags & ZRK_PARSE_NO_FILES)) continue;
        // Without file status the attributes are 0, and that is also what the callback then sees.
        uint32_t attributes = e.haveStat ? ZRK_GetFileAttributes(e.st, e.name.c_str(), -1) : 0;
        if (!e.isDir) {
            if (!MatchesFilter(e.name.c_str())) continue;
            // A callback that returns 0 leaves the file out.
            if (m_callback && !m_callback(m_fullPath, e.name.c_str(), attributes, m_userData)) continue;
        }
        tagZRK_DIR_ITEM* item = NewItem(e.name.c_str());
        if (!item) {
            closedir(dir);
            Fail(ZRK_ERR_NO_MEMORY, err);
            return 0;
        }
        item->attributes = attributes;
        if (e.haveStat) {
            item->time = ZRK_TimespecToAbsTime(e.st.st_mtim);
            item->size = e.isDir ? 0 : static_cast<uint64_t>(e.st.st_size);
        }
        Append(e.isDir ? &m_dirList : &m_fileList, item);
    }
    closedir(dir);

    if (level > 0) {
        for (tagZRK_DIR_ITEM* item = m_dirList.first; item; item = item->next) {
            // Adds a slash unless the path already ends in one: "/" and "etc" give "/etc", "/srv"
            // and "a" give "/srv/a".
            std::string childPath =
                std::string(m_fullPath) + (m_fullPath[strlen(m_fullPath) - 1] == '/' ? "" : "/") + item->name;
            ZRK_Directory* child = new (std::nothrow) ZRK_Directory(this);
            if (!child) {
                Fail(ZRK_ERR_NO_MEMORY, err);
                return 0;
            }
            child->SetFileMatchCallback(m_callback, m_userData);
            // Must come before the child's Parse: a listing that uses its own budget resets the
            // counts at the start, while one that borrows its parent's keeps adding to them, so
            // the limits hold for the whole tree.
            child->m_budget = m_budget;
            uint32_t childErr = 0;
            if (child->Parse(childPath.c_str(), m_fileFilter, flags, level - 1, updateAttributes, &childErr)) {
                // From here the item owns the child, and Clear deletes it.
                item->subDir = child;
                continue;
            }
            delete child; // unreadable or vanished: listed without its contents
            if (childErr == ZRK_ERR_TOO_MANY || childErr == ZRK_ERR_TOO_LARGE) {
                Fail(childErr, err); // a cap ends the whole listing
                return 0;
            }
        }
    }
    ComputeSignature();
    if (err) *err = ZRK_ERR_NONE;
    return 1;
}

// Hashes name, size and modification time of each item, directories first. Attributes and the
// contents of child listings are not included, so a change deeper down shows here only if it
// alters a directory's own time. Sizes and times are 0 when no file status was read, which leaves
// the names to tell listings apart. Without a digest context the signature stays all zero from
// Clear.
void ZRK_Directory::ComputeSignature()
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) return;
    unsigned int length = 0;
    if (EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1) {
        for (const tagZRK_DIR_LIST* list : {&m_dirList, &m_fileList}) {
            // Marks where each list starts, so a name moved from directories to files changes the
            // hash.
            EVP_DigestUpdate(ctx, list == &m_dirList ? "D" : "F", 1);
            for (const tagZRK_DIR_ITEM* item = list->first; item; item = item->next) {
                // The terminating zero is hashed too, which keeps neighbouring names from running
                // together.
                EVP_DigestUpdate(ctx, item->name, strlen(item->name) + 1);
                EVP_DigestUpdate(ctx, &item->size, sizeof(item->size));
                EVP_DigestUpdate(ctx, &item->time, sizeof(item->time));
            }
        }
        EVP_DigestFinal_ex(ctx, m_signature, &length);
    }
    EVP_MD_CTX_free(ctx);
}

// Reads the number that starts at pos and cuts the text off there, so a packed date is taken apart
// from its end: "20240315" gives 15 at 6, then 3 at 4, then 2024 at 0. Going from the front would
// cut away the later parts.
uint16_t ZRK_Directory::GetDateTimeValue(char* buffer, uint32_t pos)
{
    uint16_t value = static_cast<uint16_t>(atoi(buffer + pos));
    buffer[pos] = '\0';
    return value;
}

namespace
{

// Two lower-case digits per byte, high half first: 0xA7 becomes "a7". out needs 2 * n + 1 bytes.
void HexOf(const unsigned char* bytes, size_t n, char* out)
{
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0xF];
    }
    out[2 * n] = '\0';
}

// The reverse of HexOf, and as strict: exactly 2 * n characters, lower-case digits only. For "a7"
// v goes from 10 to 160 and ends at 167.
int FromHex(const char* text, unsigned char* bytes, size_t n)
{
    if (strlen(text) != 2 * n) return 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[2 * i + k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else
                return 0;
        }
        bytes[i] = static_cast<unsigned char>(v);
    }
    return 1;
}

} // namespace

// Writes the listing's own fields, then one "Dir" or "File" object per item in list order, with a
// child listing nested as "Directory" by recursion. On 0 the fields already added remain in obj,
// so the caller should discard it.
int ZRK_Directory::Serialize(ZRK_ConfigObj* obj) const
{
    if (!obj) return 0;
    // 64 hexadecimal digits and the terminating zero.
    char signature[65];
    HexOf(m_signature, sizeof(m_signature), signature);
    int ok = obj->AddField("Path", m_fullPath, 0) && obj->AddField("Filter", m_fileFilter, 0) &&
             obj->AddField("Flags", m_parseFlags, 0) && obj->AddField("Attributes", m_attributes, 0) &&
             obj->AddField("UserName", m_userName, 0) && obj->AddField("CreationTime", m_date.creationTime, 0) &&
             obj->AddField("LastAccessTime", m_date.lastAccessTime, 0) &&
             obj->AddField("LastWriteTime", m_date.modificationTime, 0) && obj->AddField("Signature", signature, 0);
    if (!ok) return 0;
    for (const tagZRK_DIR_LIST* list : {&m_dirList, &m_fileList}) {
        for (const tagZRK_DIR_ITEM* item = list->first; item; item = item->next) {
            ZRK_ConfigObj* entry = obj->AddConfigObj(list == &m_dirList ? "Dir" : "File");
            if (!entry || !entry->AddField("Name", item->name, 0) || !entry->AddField("Size", item->size, 0) ||
                !entry->AddField("Time", item->time, 0) || !entry->AddField("Attributes", item->attributes, 0))
                return 0;
            if (item->subDir) {
                ZRK_ConfigObj* sub = entry->AddConfigObj("Directory");
                if (!sub || !item->subDir->Serialize(sub)) return 0;
            }
        }
    }
    return 1;
}

// Rebuilds a listing from what Serialize wrote. Only "Path" is required among the listing's own
// fields, and objects of other names are skipped. A bad entry at any depth fails the whole load
// and clears the lists. The stored signature is taken over, not computed again.
int ZRK_Directory::Deserialize(ZRK_ConfigObj* obj)
{
    Clear();
    if (!obj) return 0;
    char path[ZRK_PATH_SIZE] = "";
    if (!obj->GetField("Path", path, sizeof(path))) return 0;
    SetFullPath(path);
    obj->GetField("Filter", m_fileFilter, sizeof(m_fileFilter));
    obj->GetField("Flags", &m_parseFlags);
    obj->GetField("Attributes", &m_attributes);
    obj->GetField("UserName", m_userName, sizeof(m_userName));
    obj->GetField("CreationTime", &m_date.creationTime);
    obj->GetField("LastAccessTime", &m_date.lastAccessTime);
    obj->GetField("LastWriteTime", &m_date.modificationTime);
    char signature[80] = "";
    if (obj->GetField("Signature", signature, sizeof(signature))) FromHex(signature, m_signature, sizeof(m_signature));
    for (uint32_t i = 0; i < obj->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        obj->GetFieldByIndex(i, &field);
        ZRK_ConfigObj* entry = field->AsConfigObj();
        const char* kind = field->GetName();
        if (!entry || !kind || (strcmp(kind, "Dir") != 0 && strcmp(kind, "File") != 0)) continue;
        char name[ZRK_PATH_SIZE] = "";
        // An item's name must be a single path component, since paths are formed by joining it to
        // the directory's path; a slash, "." or ".." would lead somewhere else.
        if (!entry->GetField("Name", name, sizeof(name)) || !name[0] || strchr(name, '/') || strcmp(name, ".") == 0 ||
            strcmp(name, "..") == 0) {
            Clear();
            return 0;
        }
        tagZRK_DIR_ITEM* item = NewItem(name);
        if (!item) {
            Clear();
            return 0;
        }
        entry->GetField("Size", &item->size);
        entry->GetField("Time", &item->time);
        entry->GetField("Attributes", &item->attributes);
        bool isDir = strcmp(kind, "Dir") == 0;
        // Looked up for directories only, because Clear deletes child listings from that list
        // alone.
        if (ZRK_ConfigObj* sub = isDir ? entry->GetConfigObj("Directory") : nullptr) {
            item->subDir = new (std::nothrow) ZRK_Directory(this);
            if (!item->subDir || !item->subDir->Deserialize(sub)) {
                delete item->subDir;
                // Without this, Clear would delete the same child a second time through the item
                // appended next.
                item->subDir = nullptr;
                Append(&m_dirList, item); // freed with the others
                Clear();
                return 0;
            }
        }
        Append(isDir ? &m_dirList : &m_fileList, item);
    }
    return 1;
}
