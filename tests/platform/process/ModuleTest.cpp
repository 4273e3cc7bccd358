// Libraries loaded by name come from the device root's "\Windows" folder only.
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/process/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace process = platform::process;
namespace fs = std::filesystem;

namespace {

// HostFile turns a short name into one library file: "lib" goes in front, ".dll" gives way to
// ".so", and a name already in the form libTrelinToday.so is kept. A name with a path or a drive
// in it, two dots alone or nothing at all gives an empty string, so the name cannot choose another
// folder.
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
    // A null file stands for the empty string expected on refusal. The failure message narrows
    // each char16_t to one char, which is enough for these ASCII names.
    for (const Case &c : cases)
        EXPECT_EQ(process::Module::HostFile(c.name), c.file ? platform::fs::HostPath(c.file) : std::string())
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
}

TEST(ModuleTest, LoadsFromWindowsAndStaysWhenKept)
{
    const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
    fs::create_directories(windows);
    // The link may be left from an earlier run. It has to be gone for the failing load below, and
    // create_symlink throws when the name exists.
    fs::remove(windows / "libTrelinDesktop.so");

    std::string error;
    EXPECT_EQ(process::Module::Load(u"TrelinDesktop", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(process::Module::Loaded(u"TrelinDesktop"), nullptr);

    fs::create_symlink(TRELIN_DESKTOP_LIBRARY, windows / "libTrelinDesktop.so");
    {
        // The handle is dropped at the end of this block, so the lookup after it can find the
        // library only through KeepLoaded.
        auto desktop = process::Module::Load(u"TrelinDesktop", &error);
        ASSERT_NE(desktop, nullptr) << error;
        auto initialize = reinterpret_cast<int (*)()>(desktop->Symbol("Initialize"));
        ASSERT_NE(initialize, nullptr);
        EXPECT_NE(initialize(), 0);
        EXPECT_EQ(desktop->Symbol("NoSuchExport"), nullptr);
        // The ".dll" spelling leads to the same library as the bare name it was loaded by.
        EXPECT_NE(process::Module::Loaded(u"TrelinDesktop.dll"), nullptr);
        desktop->KeepLoaded();
    }
    EXPECT_NE(process::Module::Loaded(u"TrelinDesktop"), nullptr) << "kept past its last handle";
}

// Each library is loaded from the descriptor the door checked, by its /proc name:
// one linked out of the root (but into the device's own programs, as above) does
// not load, and a library kept loaded keeps that name its own, so the next library,
// whatever descriptor it is opened as, is loaded as itself.
TEST(ModuleTest, EachLibraryLoadsAsItselfAfterOneKeptOrDropped)
{
    const fs::path windows = fs::path(platform::fs::DeviceRoot()) / "Windows";
    fs::create_directories(windows);
    for (const char *name : {"libFirst.so", "libSecond.so", "libThird.so"}) {
        // Real copies, not links: the dynamic loader treats two names for one inode as one
        // library, and the handles compared below would then be equal even when loading works.
        fs::remove(windows / name);
        fs::copy_file(TRELIN_DESKTOP_LIBRARY, windows / name);
    }
    std::string outside = (fs::temp_directory_path() / "trelin-outside-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so the string is a usable path only
    // after this call.
    ASSERT_NE(mkdtemp(outside.data()), nullptr);
    fs::copy_file(TRELIN_DESKTOP_LIBRARY, outside + "/libOut.so");
    fs::remove(windows / "libOut.so");
    fs::create_symlink(outside + "/libOut.so", windows / "libOut.so");
    std::string error;
    EXPECT_EQ(process::Module::Load(u"Out", &error), nullptr) << "loaded a library from outside the device";
    EXPECT_NE(error.find("out of the device root"), std::string::npos) << error;
    fs::remove_all(outside);

    void *first = nullptr;
    {
        auto library = process::Module::Load(u"First", &error);
        ASSERT_NE(library, nullptr) << error;
        first = library->Handle();
        library->KeepLoaded();
    }
    void *second = nullptr;
    {
        auto library = process::Module::Load(u"Second", &error);
        ASSERT_NE(library, nullptr) << error;
        second = library->Handle();
        EXPECT_NE(second, first);
    }
    auto third = process::Module::Load(u"Third", &error);
    ASSERT_NE(third, nullptr) << error;
    // Compared with the first only: the second handle is dropped by now, so its library may be
    // unloaded and the same handle value given out again.
    EXPECT_NE(third->Handle(), first);
    auto kept = process::Module::Loaded(u"First");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Handle(), first);
    EXPECT_NE(process::Module::Loaded(u"Third"), nullptr);
}

} // namespace
