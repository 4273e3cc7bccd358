/*
 * Exercises RegistryKey and BinaryRegistryData while a TempDeviceRoot is in place. The fixture's
 * helpers call the registry API directly, so a test can prepare or inspect keys behind the back of
 * the object under test. Much of the checking concerns failure: outputs stay untouched, a read
 * creates no key, and a failed open is remembered until a forced open or a write. One test runs a
 * writer thread against the reader to reach failures between two registry calls.
 */
#include "foundation/RegistryKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/registry/RegistryApi.h"
#include "tests/support/TempDeviceRoot.h"

namespace reg = platform::registry;
using Bstrlib::BString;

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    // Opens the key without creating it, so that asking does not change the answer.
    static bool KeyExists(const char16_t *path)
    {
        reg::Key key = reg::Key::Null;
        if (reg::OpenKey(reg::HKEY_CURRENT_USER, path, reg::KEY_READ, key) != reg::ERROR_SUCCESS)
            return false;
        reg::CloseKey(key);
        return true;
    }

    // Creates the key if it is missing. A failed ASSERT returns from this helper alone, so the
    // calling test carries on after it.
    static void WriteRaw(const char16_t *path, const char16_t *name, std::uint32_t type, const void *data,
                         std::uint32_t size)
    {
        reg::Key key = reg::Key::Null;
        ASSERT_EQ(reg::CreateKey(reg::HKEY_CURRENT_USER, path, key), reg::ERROR_SUCCESS);
        ASSERT_EQ(reg::SetValue(key, name, type, static_cast<const std::uint8_t *>(data), size), reg::ERROR_SUCCESS);
        reg::CloseKey(key);
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own root.
    testsupport::TempDeviceRoot root;
};

TEST_F(RegistryKeyTest, ReadsOfAMissingKeyFailWithoutCreatingItAndAWriteCreatesIt)
{
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Software\\Qxv\\Trelin"));
    // The outputs start with recognisable values, so a failed read that wrote to them would be
    // noticed.
    std::uint32_t number = 77;
    BString text(u"unchanged");
    BinaryRegistryData blob(u8"xy", 2);
    EXPECT_FALSE(key.GetDWORD(BString(u"Volume"), number));
    EXPECT_FALSE(key.GetString(BString(u"Name"), text));
    EXPECT_FALSE(key.GetBinary(BString(u"Blob"), blob));
    EXPECT_FALSE(key.ValueExists(BString(u"Volume")));
    EXPECT_EQ(number, 77u);
    EXPECT_EQ(text, u"unchanged");
    EXPECT_EQ(blob, BinaryRegistryData(u8"xy", 2));
    EXPECT_FALSE(KeyExists(u"Software\\Qxv\\Trelin"));
    EXPECT_FALSE(key.IsOpen());

    // The write creates the key although the reads before it failed to open it. The object then
    // holds the handle, which is why the reads that follow succeed.
    EXPECT_TRUE(key.SetDWORD(BString(u"Volume"), 7));
    EXPECT_TRUE(KeyExists(u"Software\\Qxv\\Trelin"));
    EXPECT_TRUE(key.IsOpen());
    // Value names match without regard to case, and so does the key path given to the second
    // object further down.
    EXPECT_TRUE(key.GetDWORD(BString(u"volume"), number));
    EXPECT_EQ(number, 7u);
    EXPECT_TRUE(key.SetString(BString(u"Name"), BString(u"Tr\u00e9lin")));
    EXPECT_TRUE(key.GetString(BString(u"NAME"), text));
    EXPECT_EQ(text, u"Tr\u00e9lin");
    EXPECT_TRUE(key.ValueExists(BString(u"Name")));
    EXPECT_FALSE(key.GetDWORD(BString(u"Name"), number)) << "a string is not a DWORD";

    // Every write is visible to a fresh key object at once.
    RegistryKey other(reg::HKEY_CURRENT_USER, BString(u"software\\qxv\\trelin"));
    EXPECT_TRUE(other.GetDWORD(BString(u"Volume"), number));
    EXPECT_EQ(number, 7u);
}

TEST_F(RegistryKeyTest, OnlyAForcedOpenRetriesAfterAFailure)
{
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Later"));
    // This failure is remembered: after WriteRaw has created the key, a plain Open still fails.
    // Open(true) tries again, and its success is what later plain calls and reads build on.
    EXPECT_FALSE(key.Open());
    std::uint32_t one = 1;
    WriteRaw(u"Later", u"V", reg::REG_DWORD, &one, 4);
    EXPECT_FALSE(key.Open());
    std::uint32_t value = 0;
    EXPECT_FALSE(key.GetDWORD(BString(u"V"), value)) << "reads do not retry either";
    EXPECT_TRUE(key.Open(true));
    EXPECT_TRUE(key.Open());
    EXPECT_TRUE(key.GetDWORD(BString(u"V"), value));
    EXPECT_EQ(value, 1u);
}

TEST_F(RegistryKeyTest, StringsUpTo4095CharactersReadWhole)
{
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Strings"));
    const std::u16string longest(4095, u'x');
    ASSERT_TRUE(key.SetString(BString(u"Longest"), BString(longest)));
    BString out;
    ASSERT_TRUE(key.GetString(BString(u"Longest"), out));
    EXPECT_EQ(out.view(), longest);

    // The limit is on reading: 4096 characters are stored without complaint, but reading them back
    // fails and leaves the output at its old text.
    const std::u16string tooLong(4096, u'y');
    ASSERT_TRUE(key.SetString(BString(u"TooLong"), BString(tooLong)));
    out = u"kept";
    EXPECT_FALSE(key.GetString(BString(u"TooLong"), out));
    EXPECT_EQ(out, u"kept");

    // An empty string is a successful read, so it has to replace the earlier text, unlike a failed
    // one.
    ASSERT_TRUE(key.SetString(BString(u"Empty"), BString()));
    out = u"x";
    EXPECT_TRUE(key.GetString(BString(u"Empty"), out));
    EXPECT_EQ(out.length(), 0);
}

TEST_F(RegistryKeyTest, SetBinaryOnlyRewritesAnExistingNonEmptyBinaryValue)
{
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Bin"));
    const BinaryRegistryData data("\x01\x02\x03", 3);
    EXPECT_FALSE(key.SetBinary(BString(u"Blob"), data));
    EXPECT_FALSE(key.ValueExists(BString(u"Blob"))) << "a missing value is not written";
    EXPECT_TRUE(key.IsOpen()) << "the key itself was created on the way";

    std::uint32_t number = 5;
    // The values are made with WriteRaw because SetBinary does not create them. Wrong type and
    // zero length are both refused; a different size is not, as Blob grows from 1 byte to 3.
    WriteRaw(u"Bin", u"Number", reg::REG_DWORD, &number, 4);
    WriteRaw(u"Bin", u"Empty", reg::REG_BINARY, nullptr, 0);
    WriteRaw(u"Bin", u"Blob", reg::REG_BINARY, "\xAA", 1);
    EXPECT_FALSE(key.SetBinary(BString(u"Number"), data));
    EXPECT_FALSE(key.SetBinary(BString(u"Empty"), data));
    EXPECT_TRUE(key.SetBinary(BString(u"blob"), data));

    BinaryRegistryData out;
    ASSERT_TRUE(key.GetBinary(BString(u"Blob"), out));
    EXPECT_EQ(out, data);
    // The refused SetBinary must have left both the type and the number in place.
    EXPECT_TRUE(key.GetDWORD(BString(u"Number"), number));
    EXPECT_EQ(number, 5u);
}

TEST_F(RegistryKeyTest, GetBinaryLeavesTheOutputAloneUnlessItReadsABinaryValue)
{
    std::uint32_t number = 5;
    WriteRaw(u"Bin", u"Number", reg::REG_DWORD, &number, 4);
    WriteRaw(u"Bin", u"Empty", reg::REG_BINARY, nullptr, 0);
    WriteRaw(u"Bin", u"Blob", reg::REG_BINARY, "\x10\x20\x30\x40\x50", 5);
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Bin"));
    const BinaryRegistryData before("old", 3);
    // A wrong type, an empty value and a missing value all fail in the same way.
    for (const char16_t *name : {u"Number", u"Empty", u"Missing"}) {
        BinaryRegistryData out = before;
        EXPECT_FALSE(key.GetBinary(BString(name), out));
        EXPECT_EQ(out, before);
    }
    BinaryRegistryData out = before;
    ASSERT_TRUE(key.GetBinary(BString(u"Blob"), out));
    EXPECT_EQ(out, BinaryRegistryData("\x10\x20\x30\x40\x50", 5));
}

// The value changes size between GetBinary's size query and its read, so some
// reads fail late; such a failure must not leave the output half replaced.
TEST(RegistryKeyRace, GetBinaryThatFailsLateLeavesTheOutputAlone)
{
    // Many durable writes: in memory where possible.
    testsupport::TempDeviceRoot root(testsupport::TempDeviceRoot::Use::DeviceRoot,
                                     testsupport::TempDeviceRoot::Storage::Memory);
    const int writes = root.InMemory() ? 4000 : 400;
    const std::uint8_t small[4] = {1, 1, 1, 1};
    const std::uint8_t large[8] = {2, 2, 2, 2, 2, 2, 2, 2};
    {
        reg::Key key = reg::Key::Null;
        ASSERT_EQ(reg::CreateKey(reg::HKEY_CURRENT_USER, u"Race", key), reg::ERROR_SUCCESS);
        // The value exists before the writer starts, so no read can fail merely because it came
        // too early.
        ASSERT_EQ(reg::SetValue(key, u"Blob", reg::REG_BINARY, small, 4), reg::ERROR_SUCCESS);
        reg::CloseKey(key);
    }
    std::atomic<bool> done{false};
    std::thread writer([&] {
        reg::Key key = reg::Key::Null;
        reg::CreateKey(reg::HKEY_CURRENT_USER, u"Race", key);
        // Even rounds write 8 bytes of 2 and odd rounds 4 bytes of 1. As the value starts with the
        // small block, each write changes the size, and a mixture such as 4 bytes of 2 counts as a
        // wrong read.
        for (int i = 0; i < writes; ++i)
            reg::SetValue(key, u"Blob", reg::REG_BINARY, i % 2 ? small : large, i % 2 ? 4 : 8);
        reg::CloseKey(key);
        // Set after the last write, this ends the reading loop. The two counters belong to the
        // reading thread, so the flag is the one local that both threads touch while it changes.
        done = true;
    });
    RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Race"));
    const BinaryRegistryData sentinel("sentinel!", 9);
    int wrongReads = 0, touchedOnFailure = 0;
    while (!done) {
        // The sentinel's 9 bytes match neither written size, so even a change of size alone would
        // be caught after a failed read.
        BinaryRegistryData out = sentinel;
        if (key.GetBinary(BString(u"Blob"), out))
            wrongReads += !(out == BinaryRegistryData(small, 4) || out == BinaryRegistryData(large, 8));
        else
            touchedOnFailure += !(out == sentinel);
    }
    writer.join();
    EXPECT_EQ(wrongReads, 0);
    EXPECT_EQ(touchedOnFailure, 0);
}

TEST_F(RegistryKeyTest, CreatedKeyIsClosedByTheDestructor)
{
    {
        RegistryKey key(reg::HKEY_CURRENT_USER, BString(u"Direct"));
        EXPECT_TRUE(key.Create());
        EXPECT_TRUE(key.Create());
        EXPECT_TRUE(key.IsOpen());
        EXPECT_TRUE(key.Open()) << "a held handle answers at once";
    }
    // Closing the handle does not remove the key.
    EXPECT_TRUE(KeyExists(u"Direct"));
}

TEST(BinaryRegistryData, CopiesOwnTheirBytes)
{
    BinaryRegistryData a("abc", 3);
    BinaryRegistryData b = a;
    ASSERT_NE(a.GetData(), b.GetData());
    // Changing b must not reach a, which a shared buffer would allow.
    b.GetData()[0] = 'z';
    EXPECT_EQ(a, BinaryRegistryData("abc", 3));
    a = b;
    EXPECT_EQ(a, BinaryRegistryData("zbc", 3));
    EXPECT_NE(a.GetData(), b.GetData());

    BinaryRegistryData empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_EQ(empty.GetData(), nullptr);
    BinaryRegistryData moved = std::move(a);
    EXPECT_EQ(moved, BinaryRegistryData("zbc", 3));
    // The source of a move is left empty and can be assigned again, as the next step does.
    EXPECT_EQ(a.GetSize(), 0u);
    // Keeping a size of 5 with no buffer would send a later reader through a null pointer.
    a.Assign(nullptr, 5);
    EXPECT_EQ(a.GetSize(), 0u) << "no bytes, no size";
}

} // namespace
