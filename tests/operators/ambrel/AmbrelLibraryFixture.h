#pragma once
// A device made from the bundled content, with or without our builds of the
// operator's libraries in its \Windows folder, and a UI dispatcher.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/registry/DeviceRegistry.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace ambreltest {

inline void InstallOperatorLibraries(const std::string &root)
{
    const std::filesystem::path windows = std::filesystem::path(root) / "Windows";
    std::filesystem::create_directories(windows);
    std::filesystem::copy_file(AMBREL_DOWNLOADS_LIBRARY, windows / "libAmbrelDownloads.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(AMBREL_PHOTOS_LIBRARY, windows / "libnbAmbrelPhotoAPI.so",
                               std::filesystem::copy_options::overwrite_existing);
}

// The libraries' switches to fail.
inline void SetFailing(const char16_t *name, bool failing)
{
    platform::registry::WriteDword(platform::registry::HKEY_LOCAL_MACHINE, platform::registry::kEmulationKey, name,
                                failing ? 1 : 0);
}

class AmbrelFixture : public ::testing::Test {
protected:
    explicit AmbrelFixture(bool withLibraries = true)
    {
        if (withLibraries)
            InstallOperatorLibraries(root.Path());
    }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

} // namespace ambreltest
