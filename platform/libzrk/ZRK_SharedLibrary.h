#pragma once
// A shared library the process loads when it first needs it, not at start.
//
// Every library a program links is mapped and has its symbols bound before
// main(), with everything it needs in turn: for libcurl or libsmbclient that
// is dozens of libraries and milliseconds in every run, although most runs
// never send mail or reach a share. Such a library is therefore not linked:
// the class that uses it asks for it here on first use and binds the
// functions it calls (its headers are still used at build time).
//
// The library is opened with RTLD_NOW | RTLD_LOCAL: every function is bound
// at once (a missing one is found here, not at its first call) and its
// symbols stay out of the process's global scope. It is never closed: such
// libraries keep process-wide state to the end.
//
// Threads: not thread-safe; a user builds it once (a function-local static)
// and shares only the functions it bound.
#include "ZRK_Error.h"

#include <cstdint>
#include <string>

class ZRK_SharedLibrary
{
  public:
    // Opens name (its run-time name with the ABI version, "libcurl.so.4").
    explicit ZRK_SharedLibrary(const char* name);

    // Binds symbol to *function; false when the library did not open or has
    // no such symbol (the reason is kept for ReportFailure).
    template <typename F> bool Bind(const char* symbol, F* function)
    {
        *function = reinterpret_cast<F>(Find(symbol));
        return *function != nullptr;
    }

    // True while the library is open and every Bind succeeded.
    bool IsUsable() const { return m_handle && m_why.empty(); }

    // Sends "<user>: <name> cannot be used (<reason>)" to the report function
    // as an error; the caller calls it once, after a failed Bind.
    void ReportFailure(const char* user) const;

    // The functions Loaded bound (a type whose constructor binds a library's
    // functions into its member `api` and sets its member `ok`), made once
    // for the process (thread-safe) and never destroyed: a library's last
    // users may run in the process's exit handlers. Null, with
    // ZRK_ERR_NOT_SUPPORTED in *err (when err is given), when the library
    // could not be bound.
    template <class Loaded> static const decltype(Loaded::api)* Once(uint32_t* err)
    {
        static const Loaded* loaded = new Loaded;
        if (loaded->ok) return &loaded->api;
        if (err) *err = ZRK_ERR_NOT_SUPPORTED;
        return nullptr;
    }

  private:
    void* Find(const char* symbol);

    void* m_handle = nullptr;
    std::string m_name;
    std::string m_why; // the loader's reason of the first failure
};
