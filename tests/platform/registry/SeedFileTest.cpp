/*
 * Checks how seed text becomes registry content, and how the device root folder is chosen. The
 * parser tests hand text to ParseSeed and compare the entries and errors it gives back. The
 * registry tests put registry.txt into a temporary folder before constructing a Registry there,
 * because the seed is taken up at that moment, then look at the result through the registry's own
 * calls. The last test works on process-wide state, the environment and the root override, so its
 * steps depend on their order.
 */
#include "platform/registry/SeedFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Database.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDeviceRoot.h"

using namespace platform::registry;
using testsupport::TempDeviceRoot;

namespace {

// Gives the bytes of UTF-16 text as they lie in memory, two per unit in the host's byte order. A
// terminator is included when the view counts it: the view of x and a NUL, length 2, gives four
// bytes.
std::vector<std::uint8_t> Units(std::u16string_view text)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(text.data());
    return std::vector<std::uint8_t>(p, p + text.size() * 2);
}

TEST(SeedFile, ParsesEachValueForm)
{
    struct Case {
        const char *line;
        std::u16string name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    // The string views carry explicit lengths because a view built from a bare literal would stop
    // at the first NUL. The stored data includes terminators: the path has 19 characters plus one
    // NUL, hence 20. The multi case counts "one", NUL, "t|wo", NUL and the closing NUL, hence 10,
    // while an empty list is just the closing NUL, two zero bytes.
    const std::vector<Case> cases = {
        {"HashPaths = dword:0", u"HashPaths", REG_DWORD, {0, 0, 0, 0}},
        {"Big=dword:0xFFFFFFFF", u"Big", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Ten = dword: 10 ", u"Ten", REG_DWORD, {10, 0, 0, 0}},
        {"Path = sz:\\\\Windows\\\\trelin.xml", u"Path", REG_SZ, Units(std::u16string_view(u"\\Windows\\trelin.xml\0", 20))},
        {"Lines = sz:a\\nb", u"Lines", REG_SZ, Units(std::u16string_view(u"a\nb\0", 4))},
        {"Wide = sz:\xc3\xa9t\xc3\xa9", u"Wide", REG_SZ, Units(std::u16string_view(u"\u00e9t\u00e9\0", 4))},
        {"@ = sz:default", u"", REG_SZ, Units(std::u16string_view(u"default\0", 8))},
        {"\"a = b\" = sz:x", u"a = b", REG_SZ, Units(std::u16string_view(u"x\0", 2))},
        {"List = multi:one|t\\|wo", u"List", REG_MULTI_SZ, Units(std::u16string_view(u"one\0t|wo\0\0", 10))},
        {"None = multi:", u"None", REG_MULTI_SZ, {0, 0}},
        {"Blob = binary:00 ff 7F", u"Blob", REG_BINARY, {0x00, 0xFF, 0x7F}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<SeedError> errors;
        // The section header yields an entry of its own, without a value, so one value line gives
        // two entries and the value is the second.
        const auto entries = ParseSeed(std::string("[HKLM\\Software\\Qxv]\n") + c.line + "\n", &errors);
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_FALSE(entries[0].hasValue);
        EXPECT_EQ(entries[1].root, Database::kLocalMachine);
        EXPECT_EQ(entries[1].path, u"Software\\Qxv");
        EXPECT_TRUE(entries[1].hasValue);
        EXPECT_EQ(entries[1].name, c.name);
        EXPECT_EQ(entries[1].type, c.type);
        EXPECT_EQ(entries[1].data, c.data);
    }
}

TEST(SeedFile, ReportsAndSkipsBadLines)
{
    const char *text = "# comment\n"
                       "Orphan = dword:1\n"
                       "[HKEY_CURRENT_USER\\Software]\r\n"
                       "Bad = dword:12x\n"
                       "Huge = dword:0x100000000\n"
                       "Odd = binary:123\n"
                       "What = float:1.5\n"
                       "NoEquals\n"
                       "Escape = sz:\\q\n"
                       "[HKXX\\Software]\n"
                       "Good = dword:7\n";
    std::vector<SeedError> errors;
    const auto entries = ParseSeed(text, &errors);
    std::vector<int> lines;
    for (const auto &e : errors)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{2, 4, 5, 6, 7, 8, 9, 10, 11}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].root, Database::kCurrentUser);
    EXPECT_FALSE(entries[0].hasValue);
}

TEST(SeedFile, NewRegistryIsSeededOnce)
{
    TempDeviceRoot root{TempDeviceRoot::Use::Folder};
    // The second section has no values, which checks that a bare header still creates its key.
    root.WriteFile("registry.txt", "[HKLM\\Software\\Qxv\\Trelin]\nHashPaths = dword:1\n"
                                   "[HKCU\\Empty\\Key]\n");
    {
        Registry reg(root.Path());
        std::uint32_t value = 0;
        ASSERT_EQ(reg.GetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin", u"HashPaths", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 1u);
        Key key = Key::Null;
        EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, u"Empty\\Key", KEY_READ, key), ERROR_SUCCESS);
        // 5 differs from the seeded 1, so a seed applied again on the next open would show. The
        // block ends here to close the registry before it is opened a second time.
        ASSERT_EQ(reg.SetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin", u"HashPaths", 5), ERROR_SUCCESS);
    }
    // The seed applies to a new file only: the change above stays.
    Registry reg(root.Path());
    std::uint32_t value = 0;
    ASSERT_EQ(reg.GetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin", u"HashPaths", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 5u);
}

TEST(SeedFile, NoSeedMeansAnEmptyRegistry)
{
    TempDeviceRoot root{TempDeviceRoot::Use::Folder};
    Registry reg(root.Path());
    ASSERT_TRUE(reg.IsOpen());
    std::u16string name;
    // Asking for index 0 is enough: if there is no first subkey, the root has none.
    EXPECT_EQ(reg.EnumKey(HKEY_LOCAL_MACHINE, 0, name), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(reg.EnumKey(HKEY_CURRENT_USER, 0, name), ERROR_NO_MORE_ITEMS);
}

// A seed that is no plain file of a seed's size is not read: the new registry
// opens empty instead of waiting on a FIFO no one writes to or taking in a huge
// file.
TEST(SeedFile, ASeedThatIsNoPlainFileOfBoundedSizeIsNotRead)
{
    struct Case {
        const char *what;
        std::function<void(const TempDeviceRoot &)> make;
    } const cases[] = {
        {"a FIFO", [](const TempDeviceRoot &root) { ASSERT_EQ(mkfifo(root.HostPath("registry.txt").c_str(), 0600), 0); }},
        {"a folder", [](const TempDeviceRoot &root) { root.MakeFolder("registry.txt"); }},
        {"a file larger than any seed",
         [](const TempDeviceRoot &root) {
             // The text starts with a valid key, so reading it would leave a subkey that the
             // enumeration below finds. The padding then takes it exactly one byte past the limit.
             std::string text = "[HKLM\\Software\\Big]\nValue = dword:1\n";
             text.resize(static_cast<std::size_t>(kMaxSeedBytes) + 1, '#');
             root.WriteFile("registry.txt", text);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot root{TempDeviceRoot::Use::Folder};
        c.make(root);
        // Opening runs on another thread so that a blocked open can be noticed here instead of
        // hanging the test program.
        auto opened = std::async(std::launch::async, [&] {
            Registry reg(root.Path());
            std::u16string name;
            return reg.IsOpen() && reg.EnumKey(HKEY_LOCAL_MACHINE, 0, name) == ERROR_NO_MORE_ITEMS;
        });
        if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Still waiting for a writer: give it one, so the test ends.
            const int writer = open(root.HostPath("registry.txt").c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
            ADD_FAILURE() << "the registry waited on its seed";
        }
        EXPECT_TRUE(opened.get());
    }
}

TEST(DeviceRoot, ComesFromTheEnvironmentUnlessOverridden)
{
    TempDeviceRoot temp{TempDeviceRoot::Use::Folder};
    // The test program's own root stands in the environment: put it back afterwards.
    const char *before = std::getenv("TRELIN_DEVICE_ROOT");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string previous = before ? before : "";
    const std::string fromEnv = temp.Path() + "/env/root";
    setenv("TRELIN_DEVICE_ROOT", fromEnv.c_str(), 1);
    // An empty path clears the override, which would otherwise win over the environment.
    platform::fs::SetDeviceRoot({});
    EXPECT_EQ(platform::fs::DeviceRoot(), fromEnv);
    struct stat st {};
    // The test never made this folder, so its presence shows that asking for the root creates it,
    // parents included.
    ASSERT_EQ(stat(fromEnv.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    unsetenv("TRELIN_DEVICE_ROOT");
    setenv("XDG_DATA_HOME", (temp.Path() + "/data").c_str(), 1);
    // No SetDeviceRoot call comes between the change of environment and this check, so the root
    // has to follow the environment as it is now, not an earlier answer.
    EXPECT_EQ(platform::fs::DeviceRoot(), temp.Path() + "/data/trelin/device");

    const unsigned generation = platform::fs::DeviceRootGeneration();
    platform::fs::SetDeviceRoot(temp.Path() + "/override/");
    // A changed generation tells holders of the old root that it has moved. The next check also
    // expects the trailing slash to be dropped.
    EXPECT_NE(platform::fs::DeviceRootGeneration(), generation);
    EXPECT_EQ(platform::fs::DeviceRoot(), temp.Path() + "/override");
    unsetenv("XDG_DATA_HOME");
    if (!previous.empty())
        setenv("TRELIN_DEVICE_ROOT", previous.c_str(), 1);
    platform::fs::SetDeviceRoot({});
}

} // namespace
