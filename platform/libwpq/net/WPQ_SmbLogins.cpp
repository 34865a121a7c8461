/*
 * Stores logins as normalized entries and finds the one that fits a network path. MakeEntry builds
 * the entry for the calls that add, replace or remove one, and Find asks Match in up to three
 * rounds, from the narrowest scope to the widest. The table is touched only under m_lock, and a
 * change raises m_generation so that holders of SMB sessions can notice it.
 */
#include "net/WPQ_SmbLogins.h"

#include "base/WPQ_NetworkPath.h"
#include "volumes/ZRK_NetShareList.h"

#include <openssl/crypto.h>

namespace
{

// Changes only A to Z, so the bytes of UTF-8 names pass unaltered and the locale has no say.
std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

} // namespace

WPQ_SmbLogins& WPQ_SmbLogins::Instance()
{
    static WPQ_SmbLogins logins;
    return logins;
}

WPQ_SmbLogins::~WPQ_SmbLogins()
{
    Clear();
}

void WPQ_SmbLogins::Wipe(Entry* entry)
{
    // OPENSSL_cleanse is not optimized away as a plain memset before a release could be; clear()
    // alone would leave the bytes in the buffer.
    if (!entry->login.password.empty()) OPENSSL_cleanse(&entry->login.password[0], entry->login.password.size());
    entry->login.password.clear();
}

int WPQ_SmbLogins::MakeEntry(const char* scope, const char* user, const char* password, bool fromList, Entry* entry)
{
    WPQ_NetworkPath path;
    if (!path.Parse(scope)) return 0;
    entry->host = Lower(path.Host());
    entry->port = path.Port();
    entry->share = Lower(path.Share());
    entry->fromList = fromList;
    std::string name = user ? user : "";
    size_t sep = name.find_first_of("\\/");
    if (sep != std::string::npos) {
        entry->login.domain = name.substr(0, sep);
        name.erase(0, sep + 1);
    }
    entry->login.user = name;
    entry->login.password = password ? password : "";
    return 1;
}

int WPQ_SmbLogins::SetConnection(const char* scope, const char* user, const char* password)
{
    Entry entry;
    if (!MakeEntry(scope, user, password, false, &entry)) return 0;
    ZRK_StdLock lock(m_lock);
    for (Entry& e : m_entries)
        if (!e.fromList && e.host == entry.host && e.port == entry.port && e.share == entry.share) {
            // Wiped first, because the move assignment may release or reuse the old buffer without
            // clearing it.
            Wipe(&e);
            e = std::move(entry);
            m_generation.fetch_add(1);
            return 1;
        }
    m_entries.push_back(std::move(entry));
    m_generation.fetch_add(1);
    return 1;
}

int WPQ_SmbLogins::RemoveConnection(const char* scope)
{
    Entry entry;
    if (!MakeEntry(scope, nullptr, nullptr, false, &entry)) return 0;
    ZRK_StdLock lock(m_lock);
    // The port must be equal here, unlike in Match: removing "//nas/data" leaves an entry for
    // "//nas:1445/data" alone.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (!it->fromList && it->host == entry.host && it->port == entry.port && it->share == entry.share) {
            Wipe(&*it);
            m_entries.erase(it);
            m_generation.fetch_add(1);
            return 1;
        }
    return 0;
}

void WPQ_SmbLogins::SetShareList(const ZRK_NetShareList* list)
{
    // Built before the lock is taken, so lookups wait only for the exchange; a share whose path
    // does not parse is left out.
    std::vector<Entry> made;
    for (auto* item = list ? list->GetHead() : nullptr; item; item = item->GetNext()) {
        const ZRK_NetShareInfo* share = item->GetValue();
        Entry entry;
        if (share && share->GetUseCustomLogin() &&
            MakeEntry(share->GetShareName(), share->GetUserName(), share->GetPassword(), true, &entry))
            made.push_back(std::move(entry));
    }
    ZRK_StdLock lock(m_lock);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->fromList) {
            Wipe(&*it);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (Entry& e : made)
        m_entries.push_back(std::move(e));
    m_generation.fetch_add(1);
}

// The result points into m_entries and is valid only while the caller holds the lock.
const WPQ_SmbLogins::Entry* WPQ_SmbLogins::Match(const std::string& host, uint16_t port, const std::string& share,
                                                 bool anyShare) const
{
    // Connections first, then the list; an exact port before a missing one.
    for (int pass = 0; pass < 4; ++pass) {
        // Pass 0 takes connections with the same port, pass 1 connections where either side has no
        // port; passes 2 and 3 repeat this for the list. Port 1445 thus meets an entry with port 0
        // in pass 1, but never one with port 2000.
        bool fromList = pass >= 2;
        bool exactPort = pass % 2 == 0;
        for (const Entry& e : m_entries) {
            if (e.fromList != fromList || e.host != host) continue;
            if (exactPort ? e.port != port : (e.port != 0 && port != 0)) continue;
            if (anyShare ? !e.share.empty() : e.share == share) return &e;
        }
    }
    return nullptr;
}

int WPQ_SmbLogins::Find(const WPQ_NetworkPath& path, WPQ_SmbLogin* login) const
{
    const std::string host = Lower(path.Host());
    const std::string share = Lower(path.Share());
    ZRK_StdLock lock(m_lock);
    // The scope counts before the origin: a list entry for the share is found here before a
    // connection for the whole server gets a chance.
    const Entry* found = share.empty() ? nullptr : Match(host, path.Port(), share, false);
    if (!found) found = Match(host, path.Port(), std::string(), false);
    if (!found && share.empty()) found = Match(host, path.Port(), std::string(), true);
    if (!found) return 0;
    *login = found->login;
    return 1;
}

void WPQ_SmbLogins::Clear()
{
    ZRK_StdLock lock(m_lock);
    for (Entry& e : m_entries)
        Wipe(&e);
    m_entries.clear();
    m_generation.fetch_add(1);
}

std::vector<std::string> WPQ_SmbLogins::GetKnownServers() const
{
    std::vector<std::string> servers;
    ZRK_StdLock lock(m_lock);
    for (const Entry& e : m_entries) {
        std::string key = e.port ? e.host + ":" + std::to_string(e.port) : e.host;
        bool seen = false;
        for (const std::string& s : servers)
            seen = seen || s == key;
        if (!seen) servers.push_back(key);
    }
    return servers;
}
