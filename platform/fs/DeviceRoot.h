#pragma once
// The directory that stands for the phone's file system.
#include <string>

namespace platform::fs {

// TRELIN_DEVICE_ROOT, else $XDG_DATA_HOME/trelin/device (else
// ~/.local/share/trelin/device). A root that does not exist yet is created
// (mode 0700) and filled from the bundled device content (TRELIN_CONTENT_DIR,
// else the tree's content/device).
std::string DeviceRoot();
// The same path, without creating or filling a root that does not exist.
std::string DeviceRootPath();

// Replaces the root for this process (tests use their own temporary roots).
// An empty path returns to the environment's choice.
void SetDeviceRoot(std::string path);

// Changes whenever SetDeviceRoot is called, so that process-wide state kept
// per root (the registry) can tell that it must reopen.
unsigned DeviceRootGeneration();

} // namespace platform::fs
