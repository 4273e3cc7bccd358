// The music pages' settings, browse history, helpers and property record.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/registry/RegistryApi.h"
#include "services/audio/MusicBrowseStack.h"
#include "services/audio/MusicConfig.h"
#include "services/audio/MusicHelper.h"
#include "services/audio/MusicPropertyInfo.h"
#include "tests/support/DebugCapture.h"

namespace {

using namespace Trelin::Services::AudioManager;
namespace reg = platform::registry;

// Starts each test with no stored settings and nothing loaded, since MusicConfig is one instance
// shared by the whole process.
class MusicConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reg::Key key;
        if (reg::OpenKey(reg::HKEY_LOCAL_MACHINE, MusicConfig::kKey, reg::KEY_ALL_ACCESS, key) == reg::ERROR_SUCCESS) {
            std::u16string name;
            std::uint32_t type = 0;
            while (reg::EnumValue(key, 0, name, &type) == reg::ERROR_SUCCESS)
                reg::DeleteValue(key, name);
            reg::CloseKey(key);
        }
        // Without this the instance would keep answering from the values an earlier test loaded,
        // whatever the registry holds. The key is emptied first, so the next load finds only
        // defaults.
        MusicConfig::Instance().Unload();
    }
};

TEST_F(MusicConfigTest, DefaultsAndWriteThrough)
{
    MusicConfig &config = MusicConfig::Instance();
    // Nothing is stored, so this is the built-in default; a setting without one reads as empty
    // text.
    EXPECT_EQ(u"10", config.GetSetting(MusicConfig::CONFIG_WHEEL_SKIP_VALUE));
    EXPECT_EQ(u"", config.GetSetting(MusicConfig::CONFIG_GROUP));

    config.SetSetting(MusicConfig::CONFIG_CURRENT_ARTIST, std::u16string(259, u'a'));
    EXPECT_EQ(std::u16string(259, u'a'), config.GetSetting(MusicConfig::CONFIG_CURRENT_ARTIST));
    // One unit too long: the call is ignored rather than cut short, and the earlier 259-unit value
    // stays.
    config.SetSetting(MusicConfig::CONFIG_CURRENT_ARTIST, std::u16string(260, u'b'));
    EXPECT_EQ(std::u16string(259, u'a'), config.GetSetting(MusicConfig::CONFIG_CURRENT_ARTIST));

    char16_t stored[300] = {};
    // Read straight from the registry to show that SetSetting wrote it there at once, not only
    // into the loaded table.
    ASSERT_EQ(reg::ERROR_SUCCESS, reg::GetString(reg::HKEY_LOCAL_MACHINE, MusicConfig::kKey, u"current_artist", stored, 300));
    EXPECT_EQ(std::u16string(259, u'a'), stored);

    // Loaded once: a value written behind the table's back shows only for the
    // path another program asks to play.
    reg::SetString(reg::HKEY_LOCAL_MACHINE, MusicConfig::kKey, u"group", u"artists");
    reg::SetString(reg::HKEY_LOCAL_MACHINE, MusicConfig::kKey, u"assign_playmedia_path", u"\\My Music\\a.ogg");
    // The table was loaded by the first GetSetting above, before this value was written, so it
    // still gives the default. The path below is read from the registry again on each request.
    EXPECT_EQ(u"", config.GetSetting(MusicConfig::CONFIG_GROUP));
    EXPECT_EQ(u"\\My Music\\a.ogg", config.GetSetting(MusicConfig::CONFIG_ASSIGN_PLAYMEDIA_PATH));
}

TEST_F(MusicConfigTest, IndexesOutsideTheTableAreErrors)
{
    EXPECT_THROW(MusicConfig::Instance().GetSetting(18), std::out_of_range);
    EXPECT_THROW(MusicConfig::Instance().SetSetting(-1, u"x"), std::out_of_range);
}

TEST(MusicBrowseStackTest, PushPopAndSerialize)
{
    MusicBrowseStack stack;
    std::vector<MusicBrowseStack::DataPtr> data;
    for (const char16_t *value : {u"a", u"b", u"c"}) {
        // The vector keeps a reference of its own to each item, so the data outlives its time on
        // the stack and its count can be checked.
        data.emplace_back(new MusicBrowseStackData());
        data.back()->Value = value;
        stack.Push(data.back());
    }
    // Items are joined from the bottom of the stack to the top, so the last one pushed comes last.
    EXPECT_EQ(u"a|b|c", std::u16string(stack.Serialize().view()));
    EXPECT_EQ(data[2], stack.Pop());
    EXPECT_EQ(u"a|b", std::u16string(stack.Serialize().view()));
    EXPECT_EQ(data[1], stack.Peek());

    stack.Clear();
    EXPECT_TRUE(stack.GetEmpty());
    EXPECT_EQ(nullptr, stack.Pop());
    EXPECT_EQ(nullptr, stack.Peek());
    EXPECT_EQ(u"", std::u16string(stack.Serialize().view()));

    // The same data pushed twice leaves with one pop, and its references with it.
    stack.Push(data[0]);
    stack.Push(data[0]);
    // One reference from the vector and one from each push. The pop releases both of the stack's,
    // and the pointer it returns is gone at the end of that statement, which leaves 1.
    EXPECT_EQ(3, data[0]->GetRefCount());
    stack.Pop();
    EXPECT_TRUE(stack.GetEmpty());
    EXPECT_EQ(1, data[0]->GetRefCount());
}

TEST(MusicHelperTest, TimeTextsAndArithmetic)
{
    // Minutes are not carried into hours, so 3600 seconds is 60:00; seconds always have two
    // digits, so 65 is 1:05.
    for (auto [seconds, text] : std::vector<std::pair<int, std::u16string>>{{65, u"1:05"}, {0, u"0:00"}, {3600, u"60:00"}, {75, u"1:15"}})
        EXPECT_EQ(text, MusicHelper::FormatTime(seconds)) << seconds;
    EXPECT_EQ(3, MusicHelper::IntDevide(7, 2));
    // Rounds toward zero: -3.5 becomes -3, not -4.
    EXPECT_EQ(-3, MusicHelper::IntDevide(-7, 2));
    EXPECT_THROW(MusicHelper::IntDevide(1, 0), std::domain_error);
    // 6 is binary 110 and 3 is 011, so the common bit is 2, and 2 << 16 is 0x20000. The high half
    // must survive the call.
    EXPECT_EQ(0x20000, MusicHelper::LogicAnd(6 << 16, 3 << 16));
    // An empty range gives 0 instead of failing; otherwise the bound itself is excluded.
    EXPECT_EQ(0, MusicHelper::Random(0));
    for (int i = 0; i < 20; ++i) {
        const int r = MusicHelper::Random(7);
        EXPECT_TRUE(r >= 0 && r < 7) << r;
    }
}

TEST(MusicHelperTest, RetailMsgWritesPercentSignsLiterally)
{
    testsupport::DebugCapture capture;
    MusicHelper::RetailMsg(u"100% %s done");
    // The text is not used as a format: %s has no argument here and must come out as written. The
    // prefix and the line end are added by RetailMsg.
    EXPECT_EQ(u"[MG] 100% %s done\r\n", capture.Text());
}

TEST(MusicPropertyInfoTest, FilenameOfLocation)
{
    // The name is what follows the last backslash, but one at the very start does not count as a
    // separator, so \song.mp3 comes back whole, as does a location without any.
    for (auto [location, name] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"\\Storage Card\\My Music\\song.mp3", u"song.mp3"}, {u"\\song.mp3", u"\\song.mp3"},
             {u"song.mp3", u"song.mp3"}, {u"", u""}}) {
        MusicPropertyInfo info;
        info.Location = location;
        // The failure label copies each unit into a char, which is enough for the plain ASCII
        // locations in this table.
        EXPECT_EQ(name, std::u16string(info.GetFilename().view())) << std::string(location.begin(), location.end());
    }
}

} // namespace
