/*
 * Turns a device path into the host path to open, asking an installed redirect before the path
 * itself.
 */
#include "platform/fs/OpenPath.h"

#include "platform/fs/CePath.h"
#include "platform/fs/FileKind.h"

#include <atomic>

namespace platform::fs {
namespace {

std::atomic<OpenRedirect> g_redirect{nullptr};

} // namespace

void SetOpenRedirect(OpenRedirect redirect)
{
    // Pairs with the acquire load in OpenPath: what the installer wrote beforehand is visible to a
    // thread that calls the redirect.
    g_redirect.store(redirect, std::memory_order_release);
}

std::string OpenPath(std::u16string_view cePath)
{
    if (const OpenRedirect redirect = g_redirect.load(std::memory_order_acquire)) {
        std::u16string other;
        if (redirect(cePath, other)) {
            std::string host = HostPath(other);
            if (IsRegularFile(host))
                return host;
        }
    }
    return HostPath(cePath);
}

} // namespace platform::fs
