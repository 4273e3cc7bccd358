// vidora.exe: the demo player the shell's item starts once after the first boot. The
// stand-in plays nothing: it records that the demo has been played and ends at once.
#include "platform/registry/RegistryApi.h"

#include <cstdio>

int main()
{
    namespace registry = platform::registry;
    const bool written = registry::SetDWORD(registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Vidora",
                                            u"ColdBootDemoPlayed", 1) == registry::ERROR_SUCCESS;
    std::fputs(written ? "[vidora] demo played\n" : "[vidora] demo played, but it could not be recorded\n", stderr);
    return 0;
}
