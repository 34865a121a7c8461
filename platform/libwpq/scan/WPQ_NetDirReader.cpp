/*
 * Examines single paths and lists folders over SMB, with FillEntry turning what the server reports
 * into scan records. ReadDir packs the names of files and folders into one growing buffer and
 * notes offsets, setting the records' name pointers only when the listing is complete. Both calls
 * share one client, created on first use and kept for the reader's life.
 */
#include "scan/WPQ_NetDirReader.h"

#include "ZRK_Error.h"
#include "ZRK_FileAttributes.h"
#include "ZRK_Time.h"
#include "base/WPQ_NetworkPath.h"
#include "base/WPQ_OwnerNames.h"
#include "net/WPQ_SmbClient.h"

#include <cstring>

namespace
{

// The bits of the server's attributes that the system's table knows.
constexpr uint32_t kKnownAttributes = ZRK_ATTR_READONLY | ZRK_ATTR_HIDDEN | ZRK_ATTR_SYSTEM | ZRK_ATTR_DIRECTORY |
                                      ZRK_ATTR_ARCHIVE | ZRK_ATTR_SPARSE | ZRK_ATTR_REPARSE | ZRK_ATTR_COMPRESSED;

uint64_t Ticks(const struct timespec& ts)
{
    return ZRK_UnixToAbsTime(ts.tv_sec, ts.tv_nsec);
}

void FillEntry(WPQ_ScanEntry* e, const WPQ_SmbClient::Entry& s)
{
    e->size = s.size;
    e->allocated = s.allocated;
    // Bits outside the known set are dropped here, but EntryHash mixes in the server's unfiltered
    // value.
    e->attributes = s.dosAttributes & kKnownAttributes;
    if (s.creation.tv_sec || s.creation.tv_nsec) {
        e->fileDate.creationTime = Ticks(s.creation);
    } else {
        // A zero creation time means the server gave none. With a change at 500 and a modification
        // at 300, creation becomes 300.
        uint64_t change = Ticks(s.change), modification = Ticks(s.modification);
        e->fileDate.creationTime = change < modification ? change : modification;
    }
    e->fileDate.modificationTime = Ticks(s.modification);
    e->fileDate.lastAccessTime = Ticks(s.access);
    e->uid = WPQ_UNKNOWN_UID;
    e->hardLinks = 1;
}

// FNV-1a of the name, size, attributes and modification time of an entry.
uint64_t EntryHash(const WPQ_SmbClient::Entry& e, size_t nameLength)
{
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    // The terminator is hashed too, marking where the name ends and the size bytes begin.
    mix(e.name, nameLength + 1);
    mix(&e.size, sizeof e.size);
    mix(&e.dosAttributes, sizeof e.dosAttributes);
    // Copied into 64-bit integers so that the hashed bytes do not depend on the width of the
    // timespec fields.
    int64_t seconds = e.modification.tv_sec, nanos = e.modification.tv_nsec;
    mix(&seconds, sizeof seconds);
    mix(&nanos, sizeof nanos);
    return h;
}

} // namespace

WPQ_NetDirReader::WPQ_NetDirReader(uint32_t timeoutMs) : m_timeout(timeoutMs) {}

WPQ_NetDirReader::~WPQ_NetDirReader() = default;

WPQ_SmbClient* WPQ_NetDirReader::Client()
{
    if (!m_client) m_client = std::make_unique<WPQ_SmbClient>(m_timeout);
    return m_client.get();
}

int WPQ_NetDirReader::StatInput(const char* path, bool* isDir, WPQ_ScanEntry* file, std::string* name, uint32_t* err)
{
    WPQ_NetworkPath p;
    if (!p.Parse(path) || p.Share().empty()) {
        *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    WPQ_SmbClient::Entry e;
    if (!Client()->Stat(p, &e, err)) return 0;
    *isDir = e.isDir;
    // For a folder only isDir is set; file and name stay as the caller left them.
    if (!e.isDir) {
        *name = e.name;
        *file = WPQ_ScanEntry{};
        // FillEntry does not touch the name fields, so the record's name stays null and its length
        // 0; the text is in *name.
        FillEntry(file, e);
        file->attributes |= ZRK_ATTR_ARCHIVE;
    }
    return 1;
}

int WPQ_NetDirReader::ReadDir(const char* path, Listing* listing, uint32_t* err)
{
    // Emptied before anything can fail, so a failed call does not leave the previous folder's
    // contents. The vectors keep their capacity for the next folder.
    listing->names.clear();
    listing->files.clear();
    listing->dirOffsets.clear();
    listing->signature = 0;
    WPQ_NetworkPath p;
    if (!p.Parse(path) || p.Share().empty()) {
        *err = ZRK_ERR_INVALID_ARG;
        return 0;
    }
    WPQ_SmbClient* client = Client();
    if (!client->OpenDir(p, err)) return 0;
    // Runs parallel to listing->files: element i is where the name of file i starts.
    std::vector<uint32_t> fileOffsets;
    WPQ_SmbClient::Entry e;
    while (client->ReadDir(&e)) {
        // A pointer taken now would dangle once the buffer reallocates, so the position is kept:
        // after "ab", 3 bytes with its terminator, the next name starts at 3.
        uint32_t offset = uint32_t(listing->names.size());
        size_t length = strlen(e.name);
        listing->names.insert(listing->names.end(), e.name, e.name + length + 1);
        // A sum of the entries' own hashes: the same contents in any order.
        listing->signature += EntryHash(e, length);
        // Folders get no record, only a name offset, yet they already count in the signature.
        if (e.isDir) {
            listing->dirOffsets.push_back(offset);
            continue;
        }
        WPQ_ScanEntry entry{};
        entry.nameLength = uint32_t(length);
        FillEntry(&entry, e);
        listing->files.push_back(entry);
        fileOffsets.push_back(offset);
    }
    client->CloseDir();
    // The names are in place now: point the records at them.
    for (size_t i = 0; i < listing->files.size(); ++i)
        listing->files[i].name = &listing->names[fileOffsets[i]];
    return 1;
}
