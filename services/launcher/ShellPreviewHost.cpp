/*
 * Holds the process-wide host pointer in an atomic, so Install and Installed may run on different
 * threads. The pointer is not owned: replacing it deletes nothing.
 */
#include "services/launcher/ShellPreviewHost.h"

#include <atomic>

namespace Qxv::Services::Launcher {
namespace {

std::atomic<ShellPreviewHost *> g_host{nullptr};

} // namespace

void ShellPreviewHost::Install(ShellPreviewHost *host)
{
    g_host.store(host);
}

ShellPreviewHost *ShellPreviewHost::Installed()
{
    return g_host.load();
}

} // namespace Qxv::Services::Launcher
