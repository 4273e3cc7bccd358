/*
 * Tests how HostPath turns a device path into a host path below the device root. Existing names
 * are matched component by component without regard to case, and names that match nothing are kept
 * as written. The fixture builds a small tree in a temporary root, and the tests compare whole
 * strings, so the spelling of the result counts and not only which file it reaches.
 */
#include "platform/fs/CePath.h"

#include "platform/fs/DeviceRoot.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace stdfs = std::filesystem;
using platform::fs::HostPath;

class CePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stdfs::create_directories(root + "/Windows/Qxv/Scripts");
        stdfs::create_directories(root + "/Storage Card/Música");
        std::ofstream(root + "/Windows/trelin.xml") << "x";
        std::ofstream(root + "/Windows/Qxv/Scripts/Main.lua") << "x";
        std::ofstream(root + "/Storage Card/Música/Ölfarbe.mp3") << "x";
    }

    testsupport::TempDeviceRoot device;
    // Has to stay below device: members are initialised in the order of declaration, and this one
    // calls device.Path().
    const std::string root = device.Path();
};

TEST_F(CePathTest, ComponentsMatchWithoutRegardToCase)
{
    // Besides case, the table fixes how separators and dots behave: doubled separators, "." and a
    // trailing separator disappear, and ".." stops at the root, so \..\..\etc\passwd becomes
    // /etc/passwd below it.
    struct Case {
        std::u16string ce;
        std::string host; // below the root
    } cases[] = {
        {u"\\Windows\\trelin.xml", "/Windows/trelin.xml"},
        {u"\\WINDOWS\\TRELIN.XML", "/Windows/trelin.xml"},
        {u"\\windows\\qxv\\scripts\\main.LUA", "/Windows/Qxv/Scripts/Main.lua"},
        {u"/windows/Trelin.xml", "/Windows/trelin.xml"},
        {u"\\storage card\\MÚSICA\\ölfarbe.MP3", "/Storage Card/Música/Ölfarbe.mp3"},
        {u"\\Windows\\New.txt", "/Windows/New.txt"},
        {u"\\windows\\NewFolder\\Deeper\\f.txt", "/Windows/NewFolder/Deeper/f.txt"},
        {u"\\Windows\\\\.\\trelin.xml", "/Windows/trelin.xml"},
        {u"\\QxvLog\\", "/QxvLog"},
        {u"\\", ""},
        {u"", ""},
        {u"Windows\\trelin.xml", "/Windows/trelin.xml"},
        {u"\\..\\..\\etc\\passwd", "/etc/passwd"},
        {u"\\Windows\\..\\..\\Storage Card", "/Storage Card"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HostPath(c.ce), root + c.host) << std::string(c.ce.begin(), c.ce.end());
}

TEST_F(CePathTest, ExactNameWinsOverAnotherCasing)
{
    // Needs a host file system that tells case apart; elsewhere this would overwrite trelin.xml
    // instead of adding a second file.
    std::ofstream(root + "/Windows/TRELIN.XML") << "y";
    EXPECT_EQ(HostPath(u"\\Windows\\TRELIN.XML"), root + "/Windows/TRELIN.XML");
    EXPECT_EQ(HostPath(u"\\Windows\\trelin.xml"), root + "/Windows/trelin.xml");
    // Neither spelled exactly: the choice is stable.
    EXPECT_EQ(HostPath(u"\\Windows\\Trelin.Xml"), root + "/Windows/TRELIN.XML");
}

TEST_F(CePathTest, FollowsTheDeviceRoot)
{
    const std::string other = root + "/Storage Card";
    platform::fs::SetDeviceRoot(other);
    EXPECT_EQ(HostPath(u"\\música"), other + "/Música");
}

TEST(ModulePathTest, DefaultsToTheShellAndIsSettable)
{
    EXPECT_EQ(platform::fs::ModulePath(), u"\\Windows\\trelin.exe");
    platform::fs::SetModulePath(u"\\Windows\\TrelinActivateToday.exe");
    EXPECT_EQ(platform::fs::ModulePath(), u"\\Windows\\TrelinActivateToday.exe");
    // The module path outlives the test, so the default is put back for whatever runs next.
    platform::fs::SetModulePath(u"\\Windows\\trelin.exe");
}

} // namespace
