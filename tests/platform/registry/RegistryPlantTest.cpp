// A registry store planted as a link to a file outside the device root: the real
// command that writes the registry refuses it, says why, and the file outside
// stays as it was.
#include "tests/support/DeviceTool.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(RegistryPlantTest, TheCommandRefusesARegistryThatIsALinkOutOfTheRoot)
{
    const testsupport::TempDeviceRoot device(testsupport::TempDeviceRoot::Use::Folder);
    const std::string outside = device.Beside("outside.db");
    std::ofstream(outside) << "";
    ASSERT_EQ(::symlink(outside.c_str(), device.HostPath("registry.db").c_str()), 0);

    const BoundedRun run = RunDeviceToolWithin(device.Path(), {"operator", "Probe"}, 60);
    EXPECT_FALSE(run.killed);
    EXPECT_NE(run.status, 0) << "the command wrote the registry through the link";
    EXPECT_NE(run.errors.find("registry.db"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("a link"), std::string::npos) << run.errors;
    EXPECT_EQ(std::filesystem::file_size(outside), 0u) << "the file outside the root was written";
    EXPECT_TRUE(std::filesystem::is_symlink(device.HostPath("registry.db")));
}

} // namespace
