/*
 * Opens the library once in the constructor and looks symbols up in it, keeping the loader's
 * reason in m_why for the later failure report.
 */
#include "ZRK_SharedLibrary.h"

#include "ZRK_Report.h"

#include <dlfcn.h>

ZRK_SharedLibrary::ZRK_SharedLibrary(const char* name) : m_name(name ? name : "")
{
    m_handle = dlopen(m_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_why = why ? why : "unknown reason";
    }
}

void* ZRK_SharedLibrary::Find(const char* symbol)
{
    if (!m_handle) return nullptr;
    dlerror(); // a symbol's value may be null: only dlerror tells a failure
    void* found = dlsym(m_handle, symbol);
    // Only the first failure is recorded, and a symbol found later does not clear it, so one
    // missing symbol leaves the object unusable.
    if (!found && m_why.empty()) {
        const char* why = dlerror();
        m_why = why ? why : std::string("no symbol ") + symbol;
    }
    return found;
}

void ZRK_SharedLibrary::ReportFailure(const char* user) const
{
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s: %s cannot be used (%s)", user ? user : "",
                                              m_name.c_str(), m_why.empty() ? "unknown reason" : m_why.c_str());
}
