// The draft keeper writes every value handed to it off the thread that handed it
// over: one the settings store refuses while another program holds it is read
// back as handed in meanwhile and written once the store is free; the newest
// value of a name is the one kept, and an empty one removes the name.
#include "services/messaging/DraftKeeper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/RegistryApi.h"
#include "platform/registry/RegistryTypes.h"
#include "tests/services/messaging/HeldStoreTest.h"

// Named: the unity build puts several test files into one translation unit.
namespace draftkeepertest {

using testsupport::StoreWriterHold;
using Trelin::database::DraftKeeper;

constexpr char16_t kSettings[] = u"Software\\Qxv\\Trelin";

class DraftKeeperTest : public mailtest::HeldStoreTest {
protected:
    static std::u16string Stored(std::u16string_view name)
    {
        return platform::registry::ReadString(platform::registry::HKEY_CURRENT_USER, kSettings, name);
    }
    std::string Registry() const { return RootFile("registry.db"); }
};

TEST_F(DraftKeeperTest, ADraftTheHeldStoreRefusedReadsBackAndIsWrittenOnceTheStoreIsFree)
{
    ASSERT_TRUE(
        platform::registry::WriteString(platform::registry::HKEY_CURRENT_USER, kSettings, u"Draft SMS 1", u"older"));
    DraftKeeper keeper;
    StoreWriterHold other(Registry());
    ASSERT_TRUE(other.Held());
    keeper.Keep(u"Draft SMS 1", u"Half a thought");
    // Handed in, not written: the page reads back what it handed in, not the store's.
    EXPECT_EQ(keeper.Read(u"Draft SMS 1"), u"Half a thought");
    ASSERT_TRUE(said.Says(u"did not take the drafts yet", std::chrono::seconds(60)));
    EXPECT_EQ(Stored(u"Draft SMS 1"), u"older");
    keeper.Keep(u"Draft SMS 1", u"Half a thought and more");
    keeper.Keep(u"Draft SMS 2", u"Another");
    other.Release();

    ASSERT_TRUE(keeper.WaitUntilDone(std::chrono::seconds(60)));
    EXPECT_EQ(Stored(u"Draft SMS 1"), u"Half a thought and more") << "the newest value was not the one kept";
    EXPECT_EQ(Stored(u"Draft SMS 2"), u"Another");
    EXPECT_EQ(keeper.Read(u"Draft SMS 1"), u"Half a thought and more");
    EXPECT_TRUE(WrittenOffThisThread(keeper.LastWriter()));
}

TEST_F(DraftKeeperTest, AnEmptyValueRemovesTheName)
{
    DraftKeeper keeper;
    keeper.Keep(u"Draft SMS 3", u"x");
    ASSERT_TRUE(keeper.WaitUntilDone(std::chrono::seconds(60)));
    ASSERT_EQ(Stored(u"Draft SMS 3"), u"x");
    keeper.Keep(u"Draft SMS 3", u"");
    keeper.Keep(u"Draft SMS 4", u""); // never there: nothing to remove, nothing refused
    ASSERT_TRUE(keeper.WaitUntilDone(std::chrono::seconds(60)));
    char16_t buffer[8];
    EXPECT_EQ(
        platform::registry::GetString(platform::registry::HKEY_CURRENT_USER, kSettings, u"Draft SMS 3", buffer, 8),
        platform::registry::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(keeper.Read(u"Draft SMS 3"), u"");
}

} // namespace draftkeepertest
