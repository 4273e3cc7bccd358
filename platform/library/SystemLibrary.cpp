/*
 * Opens a library on construction and looks up its functions on request. Both failures go to Stop,
 * which prints the loader's reason and aborts, so a constructor or Symbol call that returns has
 * succeeded.
 */
#include "platform/library/SystemLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::library {

SystemLibrary::SystemLibrary(const char *soname, const char *purpose, bool now)
    : m_soname(soname), m_purpose(purpose), m_handle(dlopen(soname, (now ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL))
{
    if (!m_handle)
        Stop(dlerror());
}

void *SystemLibrary::Symbol(const char *name) const
{
    void *symbol = dlsym(m_handle, name);
    if (!symbol)
        Stop(dlerror());
    return symbol;
}

void SystemLibrary::Stop(const char *what) const
{
    std::fprintf(stderr, "Trelin: cannot load %s for %s: %s\n", m_soname, m_purpose, what ? what : "unknown error");
    std::abort();
}

} // namespace platform::library
