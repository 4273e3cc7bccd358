/*
 * Opens registry stores in temporary folders, drives them through create, open, write, query,
 * enumerate and delete calls, and compares the status codes and bytes that come back. A Key from
 * CreateKey or OpenKey, or a predefined root, is what the value calls work on. Bytes and Dword
 * build the raw data a value should hold, and Read fetches it back. The last test uses the free
 * functions instead, which find their store through the device root set for the whole process, so
 * that root has to be cleared when the test ends.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/TempDeviceRoot.h"

using namespace platform::registry;
using testsupport::TempDeviceRoot;

namespace {

// The length comes from the view and not from a terminator, so zeros inside or at the end are
// kept: a view of one zero unit gives two zero bytes.
std::vector<std::uint8_t> Bytes(std::u16string_view text)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(text.data());
    return std::vector<std::uint8_t>(p, p + text.size() * 2);
}

// Copies the number in the host's byte order, so on a little-endian machine 0xDEADBEEF becomes EF
// BE AD DE.
std::vector<std::uint8_t> Dword(std::uint32_t value)
{
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

struct Stored {
    Status status = -1;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Asks twice: first with no buffer to learn the size, then with one of exactly that size. If the
// first query fails, its status is returned with the data left empty.
Stored Read(Registry &reg, Key key, std::u16string_view name)
{
    Stored out;
    std::uint32_t size = 0;
    out.status = reg.QueryValue(key, name, &out.type, nullptr, &size);
    if (out.status != ERROR_SUCCESS)
        return out;
    out.data.resize(size);
    out.status = reg.QueryValue(key, name, &out.type, out.data.data(), &size);
    return out;
}

class RegistryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this object is not shared between them. As
    // a member it also outlives every Registry local to a test body.
    TempDeviceRoot root{TempDeviceRoot::Use::Folder};
};

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveReopening)
{
    struct Case {
        const char16_t *name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    // The lengths are given by hand because a view made from the bare literal would stop at its
    // first zero. They count the terminators: the list is 3 + 1 + 3 + 1 + 1 = 9 units, or 18
    // bytes.
    const std::vector<Case> cases = {
        {u"Text", REG_SZ, Bytes(std::u16string_view(u"h\u00e9llo \u4e16\u754c\0", 9))},
        {u"Empty text", REG_SZ, Bytes(std::u16string_view(u"\0", 1))},
        {u"Number", REG_DWORD, Dword(0xDEADBEEF)},
        {u"List", REG_MULTI_SZ, Bytes(std::u16string_view(u"one\0two\0\0", 9))},
        {u"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}},
        {u"Empty blob", REG_BINARY, {}},
        {u"", REG_SZ, Bytes(std::u16string_view(u"default\0", 8))},
    };
    {
        // Destroyed at the end of this block, before the folder is opened again, so the values
        // read later must have outlived this object.
        Registry reg(root.Path());
        ASSERT_TRUE(reg.IsOpen());
        Key key = Key::Null;
        bool created = false;
        ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", key, &created), ERROR_SUCCESS);
        EXPECT_TRUE(created);
        // The empty blob is written with size 0 and a data pointer that may be null, which has to
        // be accepted. A null pointer with a size above 0 is refused, as
        // QueryReportsSizesAndErrors checks.
        for (const Case &c : cases)
            ASSERT_EQ(reg.SetValue(key, c.name, c.type, c.data.data(), std::uint32_t(c.data.size())), ERROR_SUCCESS);
        EXPECT_EQ(reg.CloseKey(key), ERROR_SUCCESS);
    }
    Registry reopened(root.Path());
    Key key = Key::Null;
    ASSERT_EQ(reopened.OpenKey(HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin", KEY_READ, key), ERROR_SUCCESS);
    for (const Case &c : cases) {
        const Stored s = Read(reopened, key, c.name);
        // Narrows each UTF-16 unit to a char, which is enough here because the names in the table
        // are ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(s.status, ERROR_SUCCESS);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.data, c.data);
    }
    // Roots are separate trees.
    Key other = Key::Null;
    EXPECT_EQ(reopened.OpenKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin", KEY_READ, other), ERROR_FILE_NOT_FOUND);

    struct stat st {};
    ASSERT_EQ(stat((root.Path() + "/registry.db").c_str(), &st), 0);
    // The mask drops the file type bits. What remains must let the owner read and write and give
    // group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Folding has to reach beyond ASCII: U+00C4 and U+00E4 are the upper and lower case of one letter
// and must name the same key.
TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase)
{
    Registry reg(root.Path());
    Key key = Key::Null;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\\u00c4rger", key), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetDWORD(key, u"", u"HashPaths", 1), ERROR_SUCCESS);

    Key same = Key::Null;
    // Starts as true so that the check below proves CreateKey itself reported false.
    bool created = true;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\qxv\\\u00e4RGER", same, &created), ERROR_SUCCESS);
    EXPECT_FALSE(created);
    std::uint32_t value = 0;
    EXPECT_EQ(reg.GetDWORD(same, u"", u"hashpaths", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);

    // Writing under another spelling replaces the value and keeps its first name.
    ASSERT_EQ(reg.SetDWORD(same, u"", u"HASHPATHS", 2), ERROR_SUCCESS);
    std::u16string name;
    std::uint32_t type = 0;
    ASSERT_EQ(reg.EnumValue(key, 0, name, &type), ERROR_SUCCESS);
    EXPECT_EQ(name, u"HashPaths");
    EXPECT_EQ(type, REG_DWORD);
    // Nothing at index 1 shows that the second spelling did not add a value beside the first.
    EXPECT_EQ(reg.EnumValue(key, 1, name, &type), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(reg.GetDWORD(HKEY_LOCAL_MACHINE, u"software\\QXV\\\u00c4RGER", u"HashPaths", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);

    // A leading or doubled backslash names the same key.
    EXPECT_EQ(reg.GetDWORD(HKEY_LOCAL_MACHINE, u"\\Software\\\\Qxv\\\u00c4rger", u"HashPaths", value), ERROR_SUCCESS);
    std::u16string sub;
    Key qxv = Key::Null;
    ASSERT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE, u"software\\qxv", KEY_READ, qxv), ERROR_SUCCESS);
    // The key was also opened with other capitals above; enumeration must still give the spelling
    // it was created with.
    ASSERT_EQ(reg.EnumKey(qxv, 0, sub), ERROR_SUCCESS);
    EXPECT_EQ(sub, u"\u00c4rger");
}

TEST_F(RegistryTest, QueryReportsSizesAndErrors)
{
    Registry reg(root.Path());
    Key key = Key::Null;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, u"K", key), ERROR_SUCCESS);
    const std::uint8_t blob[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(reg.SetValue(key, u"B", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    std::uint32_t type = 0, size = 0;
    EXPECT_EQ(reg.QueryValue(key, u"B", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 6u);
    // With no outputs at all the query is still valid and only tells whether the value exists.
    EXPECT_EQ(reg.QueryValue(key, u"B", nullptr, nullptr, nullptr), ERROR_SUCCESS);

    // The blob begins with 1, so a partial copy would overwrite the 9 checked below.
    std::uint8_t small[4] = {9, 9, 9, 9};
    size = sizeof small;
    EXPECT_EQ(reg.QueryValue(key, u"B", &type, small, &size), ERROR_MORE_DATA);
    // Even on failure the size is set to what the value needs, 6 and not the 4 passed in, so a
    // caller can allocate and try again.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(small[0], 9) << "a short buffer is left untouched";
    // A buffer without a size is refused, since nothing says how much fits in it.
    EXPECT_EQ(reg.QueryValue(key, u"B", &type, small, nullptr), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(reg.QueryValue(key, u"Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Deletes under the other case; the two calls after it confirm that the value stored as "B" is
    // gone.
    EXPECT_EQ(reg.DeleteValue(key, u"b"), ERROR_SUCCESS);
    EXPECT_EQ(reg.QueryValue(key, u"B", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.DeleteValue(key, u"B"), ERROR_FILE_NOT_FOUND);

    Key missing = Key::Null;
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, u"K\\Nope", KEY_READ, missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, Key::Null);

    EXPECT_EQ(reg.CloseKey(key), ERROR_SUCCESS);
    // The variable still holds the old handle after the close, and each later use of it must be
    // reported as invalid.
    EXPECT_EQ(reg.CloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg.QueryValue(key, u"B", &type, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg.SetValue(key, u"B", REG_BINARY, blob, sizeof blob), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg.SetValue(HKEY_CURRENT_USER, u"B", REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
}

// Reaches one key by two routes: created in two steps through its parent, then opened from the
// root by its full path in lower case. The value written through the first handle must be visible
// through the second.
TEST_F(RegistryTest, OpenRelativeToAnOpenKey)
{
    Registry reg(root.Path());
    Key parent = Key::Null, child = Key::Null, again = Key::Null;
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, u"Software", parent), ERROR_SUCCESS);
    ASSERT_EQ(reg.CreateKey(parent, u"Qxv\\Trelin", child), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetString(child, u"", u"Name", u"x"), ERROR_SUCCESS);
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, u"software\\qxv\\trelin", KEY_READ, again), ERROR_SUCCESS);
    char16_t buffer[4];
    EXPECT_EQ(reg.GetString(again, u"", u"name", buffer, 4), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer), u"x");
}

TEST_F(RegistryTest, TypedStringReadNeverPassesItsBuffer)
{
    Registry reg(root.Path());
    const std::u16string text(4095, u'a');
    ASSERT_EQ(reg.SetString(HKEY_CURRENT_USER, u"Software\\T", u"Long", text), ERROR_SUCCESS);

    // One unit longer than the largest capacity passed below, and filled with a marker so that
    // stray writes show.
    std::vector<char16_t> buffer(4097, u'#');
    // 4095 characters and the terminator need 4096 units, so this capacity fits exactly.
    ASSERT_EQ(reg.GetString(HKEY_CURRENT_USER, u"Software\\T", u"Long", buffer.data(), 4096), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer.data()), text);

    std::fill(buffer.begin(), buffer.end(), u'#');
    // One unit too few. The call must fail whole: the first unit keeps its marker, and so does
    // unit 4095, the first one past the stated capacity.
    EXPECT_EQ(reg.GetString(HKEY_CURRENT_USER, u"Software\\T", u"Long", buffer.data(), 4095), ERROR_MORE_DATA);
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(buffer[4095], u'#');

    // Data without a terminator (raw writes can store anything) still reads safely.
    const std::uint8_t odd[5] = {'h', 0, 'i', 0, 'x'};
    ASSERT_EQ(reg.SetValue(HKEY_CURRENT_USER, u"Raw", REG_SZ, odd, sizeof odd), ERROR_SUCCESS);
    char16_t small[3];
    // Five bytes make two whole units, 'h' and 'i', and half a unit that is dropped. With the
    // added terminator the result fills the three units exactly.
    EXPECT_EQ(reg.GetString(HKEY_CURRENT_USER, u"", u"Raw", small, 3), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(small), u"hi");
    // So does data too short for one unit, down to none at all.
    const std::vector<std::vector<std::uint8_t>> empties = {{}, {'x'}, {0, 0}};
    for (const std::vector<std::uint8_t> &raw : empties) {
        ASSERT_EQ(reg.SetValue(HKEY_CURRENT_USER, u"Empty", REG_SZ, raw.empty() ? nullptr : raw.data(),
                               std::uint32_t(raw.size())),
                  ERROR_SUCCESS);
        // Filled again on each pass, so a terminator left by the previous case cannot satisfy the
        // check.
        std::fill(std::begin(small), std::end(small), u'#');
        EXPECT_EQ(reg.GetString(HKEY_CURRENT_USER, u"", u"Empty", small, 3), ERROR_SUCCESS) << raw.size();
        EXPECT_EQ(small[0], u'\0') << raw.size();
    }

    std::uint32_t number = 0;
    // A typed read does not convert: a string value read as a number is an error of type, not a
    // missing value.
    EXPECT_EQ(reg.GetDWORD(HKEY_CURRENT_USER, u"Software\\T", u"Long", number), ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(reg.GetString(HKEY_CURRENT_USER, u"Software\\Absent", u"Long", small, 3), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.GetString(HKEY_CURRENT_USER, u"Software\\T", u"Long", nullptr, 3), ERROR_INVALID_PARAMETER);
}

// The constructor does not create the missing parent folders; it leaves a registry that is not
// open, whose calls return errors. Only failure is required here, not a particular code.
TEST_F(RegistryTest, UnreadableFolderGivesAClosedRegistry)
{
    Registry reg(root.Path() + "/does/not/exist");
    EXPECT_FALSE(reg.IsOpen());
    Key key = Key::Null;
    EXPECT_NE(reg.CreateKey(HKEY_CURRENT_USER, u"K", key), ERROR_SUCCESS);
    std::uint32_t value = 0;
    EXPECT_NE(reg.GetDWORD(HKEY_CURRENT_USER, u"K", u"V", value), ERROR_SUCCESS);
}

// Switching the device root must switch the store behind the free functions, and switching back
// must find the first store's value again.
TEST_F(RegistryTest, ProcessRegistryFollowsTheDeviceRoot)
{
    TempDeviceRoot second{TempDeviceRoot::Use::Folder};
    platform::fs::SetDeviceRoot(root.Path());
    ASSERT_EQ(SetDWORD(HKEY_CURRENT_USER, u"Software", u"Which", 1), ERROR_SUCCESS);
    platform::fs::SetDeviceRoot(second.Path());
    std::uint32_t value = 0;
    EXPECT_EQ(GetDWORD(HKEY_CURRENT_USER, u"Software", u"Which", value), ERROR_FILE_NOT_FOUND);
    platform::fs::SetDeviceRoot(root.Path());
    EXPECT_EQ(GetDWORD(HKEY_CURRENT_USER, u"Software", u"Which", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    // The root is process-wide state that would outlast this test, while both folders belong to
    // objects about to be destroyed.
    platform::fs::SetDeviceRoot({});
}

} // namespace
