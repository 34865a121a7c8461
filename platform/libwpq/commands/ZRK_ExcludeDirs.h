#pragma once
// The exclusion set that a file scanner applies: directories to leave out,
// each a plain path (the directory and everything under it) or a wildcard
// mask over the whole path ('*', '?', ';' between masks), compiled once
// into a PCRE2 pattern with match limits. Built from a command's excluded
// directories; copies are deep (patterns are compiled anew). IsExcluded only
// reads, so one set may serve many scanner threads.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstddef>

class ZRK_ConfigObj;
struct pcre2_real_code_8;
struct pcre2_real_match_context_8;

class ZRK_ExcludeDirs : public ZRK_Object
{
  public:
    ZRK_ExcludeDirs() = default;
    ZRK_ExcludeDirs(const ZRK_ExcludeDirs& other);
    ZRK_ExcludeDirs& operator=(const ZRK_ExcludeDirs& other);
    ~ZRK_ExcludeDirs() override;

    // Adds one entry; 0 (reported) for an empty path or a mask that does not compile.
    int AddDir(const char* path);
    // Adds one plain path, whatever characters it holds (a folder the
    // program itself leaves out, never read as a mask). 0 for an empty path.
    int AddPath(const char* path);
    // Adds every field name of a command's excluded-directories object.
    int Init(const ZRK_ConfigObj* excludeDirs);
    void Clear();
    uint32_t GetCount() const { return m_dirs.Count() + m_patterns.Count(); }

    // 1 when the directory (a full path, no trailing '/') is to be left out.
    int IsExcluded(const char* path, size_t length) const;

  private:
    ZRK_List<uint32_t> m_dirs;               // plain paths (item names); value = path length
    ZRK_List<pcre2_real_code_8*> m_patterns; // masks; item name = the mask as given
    pcre2_real_match_context_8* m_context = nullptr;
};
