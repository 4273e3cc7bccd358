/*
 * Tests that choosing a device root that does not exist yet fills it from the bundled content,
 * while a root that is already there is left alone. The fixture builds a small content tree in a
 * temporary folder and points TRELIN_CONTENT_DIR at it before a test calls SetDeviceRoot.
 */
#include "platform/fs/DeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;

std::string ReadFile(const stdfs::path &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/trelin-root-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_base = pattern;
        stdfs::create_directories(m_base / "content" / "Windows");
        std::ofstream(m_base / "content" / "registry.txt") << "[HKLM\\Software]\n";
        std::ofstream(m_base / "content" / "Windows" / "trelin.xml") << "<Application/>";
        setenv("TRELIN_CONTENT_DIR", (m_base / "content").c_str(), 1);
    }

    void TearDown() override
    {
        unsetenv("TRELIN_CONTENT_DIR");
        platform::fs::SetDeviceRoot("");
        stdfs::remove_all(m_base);
    }

    stdfs::path m_base;
};

TEST_F(DeviceRootTest, ANewRootIsFilledFromTheBundledContent)
{
    // Neither fresh nor device exists yet, so the parent folder has to be made as well.
    const stdfs::path root = m_base / "fresh" / "device";
    platform::fs::SetDeviceRoot(root.string());
    EXPECT_EQ(platform::fs::DeviceRoot(), root.string());
    EXPECT_EQ(ReadFile(root / "Windows" / "trelin.xml"), "<Application/>");
    EXPECT_EQ(ReadFile(root / "registry.txt"), "[HKLM\\Software]\n");
}

TEST_F(DeviceRootTest, AnExistingRootIsLeftAsItIs)
{
    const stdfs::path root = m_base / "existing";
    stdfs::create_directories(root);
    std::ofstream(root / "registry.txt") << "mine";
    platform::fs::SetDeviceRoot(root.string() + "/");
    EXPECT_EQ(platform::fs::DeviceRoot(), root.string()); // trailing slash dropped
    EXPECT_EQ(ReadFile(root / "registry.txt"), "mine");
    // An existing root is not topped up, even with bundled files it lacks.
    EXPECT_FALSE(stdfs::exists(root / "Windows"));
}

} // namespace
