/*
 * Decides whether a directory is left out, by comparing its full path with plain prefixes first
 * and then with compiled masks. AddDir sends an entry without mask characters to AddPath and
 * compiles any other; both lists and the one match context belong to the set and are released
 * together in Clear. IsExcluded changes nothing in the set, as its scratch memory is one match
 * block per thread.
 */
#include "commands/ZRK_ExcludeDirs.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Report.h"
#include "rules/WPQ_TextMatch.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <string>

namespace
{
struct ThreadMatchData {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~ThreadMatchData() { pcre2_match_data_free(data); }
};
// PCRE2 match data must not be used by two threads at once, so each thread has its own.
thread_local ThreadMatchData t_exclusionMatch;
} // namespace

ZRK_ExcludeDirs::ZRK_ExcludeDirs(const ZRK_ExcludeDirs& other) : ZRK_Object(other)
{
    *this = other;
}

ZRK_ExcludeDirs& ZRK_ExcludeDirs::operator=(const ZRK_ExcludeDirs& other)
{
    if (this == &other) return *this;
    Clear();
    m_valid = 1;
    for (auto* item = other.m_dirs.GetHead(); item; item = item->GetNext())
        if (!AddDir(item->GetName())) m_valid = 0;
    for (auto* item = other.m_patterns.GetHead(); item; item = item->GetNext())
        if (!AddDir(item->GetName())) m_valid = 0;
    return *this;
}

ZRK_ExcludeDirs::~ZRK_ExcludeDirs()
{
    Clear();
}

void ZRK_ExcludeDirs::Clear()
{
    for (auto* item = m_patterns.GetHead(); item; item = item->GetNext())
        pcre2_code_free(item->GetValue());
    m_patterns.Clear();
    m_dirs.Clear();
    pcre2_match_context_free(m_context);
    m_context = nullptr;
}

int ZRK_ExcludeDirs::AddPath(const char* path)
{
    if (!path || !path[0]) return 0;
    size_t length = strlen(path);
    // "/home//" is stored as "/home"; the bound keeps the root "/" itself.
    while (length > 1 && path[length - 1] == '/')
        --length;
    std::string trimmed(path, length);
    return m_dirs.AddItemToTail(static_cast<uint32_t>(length), trimmed.c_str());
}

int ZRK_ExcludeDirs::AddDir(const char* path)
{
    if (!path || !path[0]) return 0;
    if (!strpbrk(path, "*?;")) return AddPath(path);
    std::string regex = WPQ_WildcardToRegex(path);
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(regex.data()), regex.size(),
                                         PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_DOTALL, &code, &offset, nullptr);
    if (!compiled) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ExcludeDirs::AddDir: invalid mask - %s", path);
        return 0;
    }
    // The result can be ignored: pcre2_match falls back to the interpreter when there is no JIT
    // code.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    if (!m_context) {
        m_context = pcre2_match_context_create(nullptr);
        if (m_context) {
            pcre2_set_match_limit(m_context, 1000000);
            pcre2_set_depth_limit(m_context, 10000);
        }
    }
    if (!m_context || !m_patterns.AddItemToTail(compiled, path)) {
        pcre2_code_free(compiled);
        return 0;
    }
    return 1;
}

int ZRK_ExcludeDirs::Init(const ZRK_ConfigObj* excludeDirs)
{
    Clear();
    if (!excludeDirs) return 0;
    for (ZRK_Field* f = excludeDirs->GetFieldList()->GetHead(); f; f = f->GetNext())
        if (!AddDir(f->GetName())) return 0;
    return 1;
}

int ZRK_ExcludeDirs::IsExcluded(const char* path, size_t length) const
{
    for (auto* item = m_dirs.GetHead(); item; item = item->GetNext()) {
        size_t n = item->GetValue();
        // The byte after the prefix decides: "/proc" takes "/proc/1" but not "/process". Testing
        // length == n first keeps path[n] inside the path, and the root entry needs its own case
        // since "/" is followed by a name.
        if (length >= n && memcmp(path, item->GetName(), n) == 0 &&
            (length == n || path[n] == '/' || (n == 1 && path[0] == '/')))
            return 1;
    }
    // One offset pair is enough, because 0 also means a match, with too few pairs for the groups.
    // A negative code, such as a limit reached, counts as no match.
    for (auto* item = m_patterns.GetHead(); item; item = item->GetNext())
        if (t_exclusionMatch.data && pcre2_match(item->GetValue(), reinterpret_cast<PCRE2_SPTR>(path), length, 0, 0,
                                                 t_exclusionMatch.data, m_context) >= 0)
            return 1;
    return 0;
}
