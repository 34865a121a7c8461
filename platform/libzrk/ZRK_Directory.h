#pragma once
// One listing of a directory: its own attributes and owner, then its
// sub-directories and its files (each list sorted by name, byte order), read
// on request with a name filter and optionally sub-directories to a depth.
//
// Ownership: the directory owns its entries and their names (one page pool,
// freed with the object) and the listings of its sub-directories. Not
// copyable: a member-wise copy would free the entries twice.
// No lock: a listing belongs to the request or dialog that made it.
#include "ZRK_FileDate.h"
#include "ZRK_MemPool1.h"
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ZRK_ConfigObj;
class ZRK_Directory;

struct tagZRK_DIR_ITEM {
    char* name;
    uint64_t size; // bytes; 0 for directories
    uint64_t time; // last modification, 100-ns ticks since 1601 UTC
    tagZRK_DIR_ITEM* next;
    uint32_t attributes;   // ZRK_ATTR_* bits
    ZRK_Directory* subDir; // the listing of a sub-directory when parsed to a depth, else null
};

struct tagZRK_DIR_LIST {
    tagZRK_DIR_ITEM* first;
    tagZRK_DIR_ITEM* last;
    uint32_t count;
};

enum : uint32_t {
    ZRK_PARSE_NO_DIRS = 0x1,   // leave sub-directories out
    ZRK_PARSE_NO_FILES = 0x2,  // leave files out
    ZRK_PARSE_DETAILS = 0x4,   // read sizes, times and attributes of every entry
    ZRK_PARSE_NO_HIDDEN = 0x8, // leave out names that begin with "."
};

// Called for every file that passed the name filter with the directory's
// path, the file name, its attributes and the user data; 0 leaves it out.
typedef int (*ZRK_FileMatchCallback)(const char* dirPath, const char* fileName, uint32_t attributes, void* userData);

class ZRK_Directory : public ZRK_Object
{
  public:
    explicit ZRK_Directory(ZRK_Directory* parent = nullptr);
    ~ZRK_Directory() override;
    ZRK_Directory(const ZRK_Directory&) = delete;
    ZRK_Directory& operator=(const ZRK_Directory&) = delete;

    // Lists path. filter: shell patterns on file names separated by ';'
    // ("*", "*.*" and an empty filter take every file; directories are never
    // filtered, so that a browser can walk on). level: how many levels of
    // sub-directories to list as well (0: this one only). updateAttributes:
    // read the directory's own times, attributes and owner. 1 on success; 0
    // with err (ENOENT, ENOTDIR, EACCES, ZRK_ERR_PATH_TOO_LONG, ...) and an
    // empty listing. A sub-directory that cannot be read is listed without
    // its own listing.
    int Parse(const char* path, const char* filter, uint32_t flags, uint32_t level, int updateAttributes,
              uint32_t* err);
    // Caps what one Parse may read, sub-directories included: maxEntries
    // names read, maxBytes of names (with a share of each entry's cost). A
    // listing that would pass a cap fails whole (ZRK_ERR_TOO_MANY,
    // ZRK_ERR_TOO_LARGE): a partial listing would pass for a whole one.
    // 0: no cap (the default).
    void SetLimits(uint32_t maxEntries, uint64_t maxBytes);
    void Clear();

    int IsDirExists(const char* name) const { return Find(&m_dirList, name) != nullptr; }
    int IsFileExists(const char* name) const { return Find(&m_fileList, name) != nullptr; }
    int GetDir(const char* name, tagZRK_DIR_ITEM** item) const { return Store(Find(&m_dirList, name), item); }
    int GetFile(const char* name, tagZRK_DIR_ITEM** item) const { return Store(Find(&m_fileList, name), item); }
    // Sum of the sizes of the listed files (this directory only).
    uint64_t GetTotalSize() const;

    // Takes a packed date or time text apart from its end: the decimal
    // number at pos (blanks and a sign allowed), kept in 16 bits; the buffer
    // is then cut at pos.
    static uint16_t GetDateTimeValue(char* buffer, uint32_t pos);

    // The listing as an object named "Directory", and back. 1 on success.
    int Serialize(ZRK_ConfigObj* obj) const;
    int Deserialize(ZRK_ConfigObj* obj);

    const tagZRK_FILE_DATE* GetDate() const { return &m_date; }
    void SetDate(const tagZRK_FILE_DATE* date) { m_date = *date; }
    uint32_t GetAttributes() const { return m_attributes; }
    void SetAttributes(uint32_t a) { m_attributes = a; }
    const char* GetUserName() const { return m_userName; }
    void SetUserName(const char* t) { ZRK_SetText(m_userName, t); }
    const char* GetFullPath() const { return m_fullPath; }
    void SetFullPath(const char* t) { ZRK_SetPath(m_fullPath, t); }
    const char* GetFileFilter() const { return m_fileFilter; }
    void SetFileFilter(const char* t) { ZRK_SetText(m_fileFilter, t); }
    uint32_t GetParseFlags() const { return m_parseFlags; }
    void SetParseFlags(uint32_t f) { m_parseFlags = f; }
    // SHA-256 over the names, sizes and times of the listing: two listings
    // with equal signatures show the same entries.
    const unsigned char* GetSignature() const { return m_signature; }
    const tagZRK_DIR_LIST* GetDirList() const { return &m_dirList; }
    const tagZRK_DIR_LIST* GetFileList() const { return &m_fileList; }
    ZRK_Directory* GetParent() const { return m_parent; }
    ZRK_FileMatchCallback GetFileMatchCallback() const { return m_callback; }
    void* GetFileMatchUserData() const { return m_userData; }
    void SetFileMatchCallback(ZRK_FileMatchCallback callback, void* userData)
    {
        m_callback = callback;
        m_userData = userData;
    }

  private:
    static tagZRK_DIR_ITEM* Find(const tagZRK_DIR_LIST* list, const char* name);
    static int Store(tagZRK_DIR_ITEM* found, tagZRK_DIR_ITEM** out)
    {
        if (!found) return 0;
        if (out) *out = found;
        return 1;
    }
    void* Allocate(size_t size);
    tagZRK_DIR_ITEM* NewItem(const char* name);
    void Append(tagZRK_DIR_LIST* list, tagZRK_DIR_ITEM* item);
    bool MatchesFilter(const char* name) const;
    void ComputeSignature();
    void Fail(uint32_t code, uint32_t* err);

    tagZRK_FILE_DATE m_date = {0, 0, 0};
    uint32_t m_attributes = 0;
    char m_userName[ZRK_NAME_SIZE] = "";
    char m_fullPath[ZRK_PATH_SIZE] = "";
    char m_fileFilter[ZRK_NAME_SIZE] = "";
    uint32_t m_parseFlags = 0;
    unsigned char m_signature[32] = {};
    uint32_t m_level = 0;
    // What is left of the caps of the root's Parse; the root's own, shared
    // by its sub-directories.
    struct Budget {
        uint32_t maxEntries = 0; // 0: no cap
        uint64_t maxBytes = 0;
        uint32_t entries = 0; // spent in this Parse
        uint64_t bytes = 0;
    };
    Budget m_ownBudget;
    Budget* m_budget = &m_ownBudget;
    // Counts one entry of name against the budget; 0 with the cap's code.
    int Spend(const char* name, uint32_t* code);
    tagZRK_DIR_LIST m_dirList = {nullptr, nullptr, 0};
    tagZRK_DIR_LIST m_fileList = {nullptr, nullptr, 0};
    ZRK_MemPool1 m_pool; // the entries and their names
    ZRK_Directory* m_parent;
    ZRK_FileMatchCallback m_callback = nullptr;
    void* m_userData = nullptr;
};
