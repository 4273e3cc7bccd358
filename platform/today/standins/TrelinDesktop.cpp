// TrelinDesktop: the home screen's companion library, which the shell's item loads
// before its first launch. On the phone it prepares the desktop for the shell; here
// there is nothing to prepare, so it only says that it is ready.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int Initialize()
{
    std::fputs("[TrelinDesktop] initialised\n", stderr);
    return 1;
}
