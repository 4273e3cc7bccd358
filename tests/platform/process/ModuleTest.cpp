// Libraries loaded by name come from the device root's "\Windows" folder only.
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Module.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace process = platform::process;
namespace fs = std::filesystem;

namespace {

TEST(ModuleTest, ANameStandsForOneFileInWindows)
{
    struct Case {
        const char16_t *name;
        const char16_t *file; // nullptr: refused
    } cases[] = {
        {u"TrelinDesktop", u"\\Windows\\libTrelinDesktop.so"},
        {u"TrelinDesktop.dll", u"\\Windows\\libTrelinDesktop.so"},
        {u"libTrelinToday.so", u"\\Windows\\libTrelinToday.so"},
        {u"..\\TrelinDesktop", nullptr},
        {u"/usr/lib/libc.so.6", nullptr},
        {u"\\Windows\\TrelinDesktop", nullptr},
        {u"c:x", nullptr},
        {u"..", nullptr},
        {u"", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(process::Module::HostFile(c.name), c.file ? platform::fs::HostPath(c.file) : std::string())
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
}

TEST(ModuleTest, LoadsFromWindowsAndStaysWhenKept)
{
    const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
    fs::create_directories(windows);
    fs::remove(windows / "libTrelinDesktop.so");

    std::string error;
    EXPECT_EQ(process::Module::Load(u"TrelinDesktop", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(process::Module::Loaded(u"TrelinDesktop"), nullptr);

    fs::create_symlink(TRELIN_DESKTOP_LIBRARY, windows / "libTrelinDesktop.so");
    {
        auto desktop = process::Module::Load(u"TrelinDesktop", &error);
        ASSERT_NE(desktop, nullptr) << error;
        auto initialize = reinterpret_cast<int (*)()>(desktop->Symbol("Initialize"));
        ASSERT_NE(initialize, nullptr);
        EXPECT_NE(initialize(), 0);
        EXPECT_EQ(desktop->Symbol("NoSuchExport"), nullptr);
        EXPECT_NE(process::Module::Loaded(u"TrelinDesktop.dll"), nullptr);
        desktop->KeepLoaded();
    }
    EXPECT_NE(process::Module::Loaded(u"TrelinDesktop"), nullptr) << "kept past its last handle";
}

} // namespace
