// The bundled sounds page as a user meets it: a tap on a choice, or the arrow
// keys, set the profile, the volumes, the ring tone and the event sounds in the
// registry values the device keeps them in (those trelin-device changes), the
// chosen one is marked in its colour at once, and a new shell shows the same.
// What trelin-device changes shows on the page too, in a person's words, and
// home's Sounds tile says the profile and ring volume of the moment.
#include "tests/shell/process/CheckedShell.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/DeviceRegistry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shelltest::Area;
using shelltest::CheckedShell;
using shelltest::Picture;
using shelltest::Rgb;
namespace registry = platform::registry;

// The page's rows and their choices, as tools/make-content draws them: a row
// every 88 pixels from 62, its choices 34 pixels under its top, 42 high.
enum Row { kProfile, kVolume, kRing, kTone, kEvents };
struct RowShape {
    int left, width, slots;
};
constexpr RowShape kRows[] = {{24, 432, 4}, {24, 432, 6}, {24, 432, 6}, {70, 340, 4}, {24, 432, 2}};
constexpr Rgb kChosen{200, 120, 40};
constexpr int kRightSoftkeyX = 420;

Area Choice(Row row, int slot)
{
    const RowShape &shape = kRows[row];
    const int width = (shape.width - 6 * (shape.slots - 1)) / shape.slots;
    return {shape.left + (width + 6) * slot, 62 + 88 * row + 34, width, 42};
}

// Home's Sounds tile's line under its name.
constexpr Area kHomeSoundsNote{246, 486, 214, 26};

// The ring tone row's arrows, for more tones than it shows at once.
constexpr Area kEarlier{24, 62 + 88 * 3 + 34, 40, 42};
constexpr Area kLater{416, 62 + 88 * 3 + 34, 40, 42};
constexpr Rgb kOffered{96, 132, 140};

// Where a row says its value in words.
Area Value(Row row)
{
    return {244, 62 + 88 * row + 2, 212, 28};
}

// The slots of the row drawn in the chosen colour (most of the button; its
// label is drawn over it).
std::vector<int> Marked(const Picture &picture, Row row)
{
    std::vector<int> marked;
    for (int slot = 0; slot < kRows[row].slots; ++slot) {
        const Area area = Choice(row, slot);
        if (shelltest::CountNear(picture, area, kChosen, 8) > area.width * area.height / 2)
            marked.push_back(slot);
    }
    return marked;
}

constexpr char16_t kVolumeKey[] = u"ControlPanel\\Volume";
constexpr char16_t kRingToneKey[] = u"ControlPanel\\Sounds\\RingTone0";
constexpr char16_t kProfileKey[] = u"ControlPanel\\Profiles";

class SoundsPageProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
        shell.PrepareDevice();
    }

    // From home, as a person comes: the Sounds tile.
    void OpenFromHome()
    {
        ASSERT_TRUE(shell.StartAtHome());
        OpenSounds();
    }

    void OpenSounds()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(353, 478, "Trelin://settings\\sounds.page"));
        ASSERT_TRUE(shell.Logs("sounds: Events ", from));
    }

    // The row marks exactly that slot.
    bool Marks(Row row, int slot)
    {
        return shell.WaitForShot(
            [&](const Picture &picture) { return Marked(picture, row) == std::vector<int>{slot}; });
    }

    std::u16string String(const char16_t *key, const char16_t *name)
    {
        platform::fs::SetDeviceRoot(shell.DevicePath(""));
        std::u16string value = registry::ReadString(registry::Key::CurrentUser, key, name);
        platform::fs::SetDeviceRoot({});
        return value;
    }

    std::uint32_t Dword(const char16_t *key, const char16_t *name)
    {
        platform::fs::SetDeviceRoot(shell.DevicePath(""));
        const std::uint32_t value = registry::ReadDword(registry::Key::CurrentUser, key, name, 0xDEAD);
        platform::fs::SetDeviceRoot({});
        return value;
    }

    CheckedShell shell;
};

TEST_F(SoundsPageProcessTest, ATapSetsTheDevicesValueMarksItAndHomeAndANewShellShowTheSame)
{
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.Logs("home: sounds Normal \xC2\xB7 ring 80%", 0));
    const std::vector<int> normal = shell.Settled(kHomeSoundsNote);
    OpenSounds();
    // The bundled device: Normal, both volumes at 80 percent, Chime, event sounds on.
    EXPECT_TRUE(Marks(kProfile, 0));
    EXPECT_TRUE(Marks(kVolume, 4));
    EXPECT_TRUE(Marks(kRing, 4));
    EXPECT_TRUE(Marks(kTone, 0));
    EXPECT_TRUE(Marks(kEvents, 0));

    struct Case {
        Row row;
        int slot;
        const char *traced; // the row's value in words once it is set
        const char16_t *key, *name;
        std::u16string text;  // the registry value, a string ...
        std::uint32_t number; // ... or a number
    } const cases[] = {
        {kTone, 1, "sounds: Tone Pulse", kRingToneKey, u"Sound", u"\\Windows\\Rings\\Pulse.wav", 0},
        {kEvents, 1, "sounds: Events Off", kVolumeKey, u"Mute", u"", 3},
        {kVolume, 5, "sounds: Volume 100%", kVolumeKey, u"Volume", u"", 0xFFFFFFFF},
        {kRing, 2, "sounds: Ring 40%", kVolumeKey, u"Ringer", u"", 0x66666666},
        {kProfile, 1, "sounds: Profile Silent", kProfileKey, u"ActiveProfile", u"Silent", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.traced);
        const std::size_t from = shell.LogSize();
        const Area choice = Choice(c.row, c.slot);
        ASSERT_EQ(shell.Tap(choice.x + choice.width / 2, choice.y + choice.height / 2), 0);
        EXPECT_TRUE(shell.Logs(c.traced, from));
        if (c.text.empty())
            EXPECT_EQ(Dword(c.key, c.name), c.number);
        else
            EXPECT_EQ(String(c.key, c.name), c.text);
        EXPECT_TRUE(Marks(c.row, c.slot)) << "the choice is marked, and no other of its row";
    }
    // Silent is what trelin-device's profile Silent makes it: no sounds at all.
    EXPECT_EQ(String(kRingToneKey, u"Sound"), u"*none*");
    // The ring tone stays the one chosen, by its name.
    EXPECT_TRUE(Marks(kTone, 1));
    EXPECT_EQ(shell.Log().find("*none*"), std::string::npos) << shell.Log();

    // Home says so.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(kRightSoftkeyX), 0);
    ASSERT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_TRUE(shell.Logs("home: sounds Silent \xC2\xB7 ring 40%", from));
    EXPECT_TRUE(shell.Changes(kHomeSoundsNote, normal));

    // A new shell shows the same.
    ASSERT_EQ(shell.RunInstance({"--close"}), 0);
    ASSERT_EQ(shell.Wait(), 0);
    from = shell.LogSize();
    ASSERT_TRUE(shell.Start({"--switchtopage", "Trelin://settings\\sounds.page"}));
    ASSERT_TRUE(shell.Shown("Trelin://settings\\sounds.page", from));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.traced);
        EXPECT_TRUE(shell.Logs(c.traced, from));
        EXPECT_TRUE(Marks(c.row, c.slot));
    }
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

TEST_F(SoundsPageProcessTest, HomesSoundsTileFollowsTheProfileAtOnce)
{
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.Logs("home: sounds Normal \xC2\xB7 ring 80%", 0));
    const std::vector<int> normal = shell.Settled(kHomeSoundsNote);
    std::vector<int> before = normal;
    for (const char *profile : {"Silent", "Vibrate", "Normal"}) {
        SCOPED_TRACE(profile);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"profile", profile}), 0);
        EXPECT_TRUE(shell.Logs(std::string("home: sounds ") + profile + " \xC2\xB7 ring 80%", from));
        before = shell.Moved(kHomeSoundsNote, before);
        EXPECT_FALSE(before.empty()) << "the tile shows it";
    }
    // Back on Normal, the tile reads as it did at first, not merely otherwise.
    EXPECT_TRUE(shell.LooksLike(kHomeSoundsNote, normal)) << "the tile shows Normal again";
}

TEST_F(SoundsPageProcessTest, TheArrowKeysGoFromRowToRowAndStepTheChoice)
{
    OpenFromHome();
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Key("Right"), 0); // the first row: Normal, then Silent
    EXPECT_TRUE(shell.Logs("sounds: Profile Silent", from));
    EXPECT_EQ(String(kProfileKey, u"ActiveProfile"), u"Silent");
    EXPECT_TRUE(Marks(kProfile, 1));

    from = shell.LogSize();
    ASSERT_EQ(shell.Key("Down"), 0);
    ASSERT_EQ(shell.Key("Down"), 0);
    ASSERT_EQ(shell.Key("Left"), 0); // the ring volume: 80, then 60 percent
    EXPECT_TRUE(shell.Logs("sounds: Ring 60%", from));
    EXPECT_EQ(Dword(kVolumeKey, u"Ringer"), 0x99999999u);
    EXPECT_TRUE(Marks(kRing, 3));
    // A ring volume above nothing brings the sounds back, and with them Normal.
    EXPECT_TRUE(shell.Logs("sounds: Profile Normal", from));
    EXPECT_TRUE(Marks(kProfile, 0));
    EXPECT_EQ(String(kProfileKey, u"ActiveProfile"), u"Normal");
    // The volume row between them was passed over, unchanged.
    EXPECT_EQ(Dword(kVolumeKey, u"Volume"), 0xCCCCCCCCu);
}

TEST_F(SoundsPageProcessTest, WhatTrelinDeviceChangesIsMarkedAndSaidInWords)
{
    OpenFromHome();
    ASSERT_TRUE(shell.Logs("sounds: Tone Chime", 0));
    const std::vector<int> tone = shell.Settled(Value(kTone));
    ASSERT_FALSE(tone.empty());

    struct Case {
        const char *profile;
        int slot;
    } const cases[] = {{"Silent", 1}, {"Vibrate", 2}, {"Automatic", 3}, {"Normal", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        const std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.RunDevice({"profile", c.profile}), 0);
        EXPECT_TRUE(shell.Logs(std::string("sounds: Profile ") + c.profile, from));
        EXPECT_TRUE(Marks(kProfile, c.slot));
        // The ring tone is still Chime, whatever the profile keeps silent.
        EXPECT_TRUE(shell.LooksLike(Value(kTone), tone));
        EXPECT_TRUE(Marks(kTone, 0));
    }
    EXPECT_EQ(shell.Log().find("*none*"), std::string::npos) << shell.Log();
    EXPECT_EQ(shell.Log().find("*vibrate*"), std::string::npos) << shell.Log();
}

TEST_F(SoundsPageProcessTest, MoreRingTonesThanFitAreReachedWithTheArrows)
{
    // Six tones, by name: Bell, Chime (the current one), Echo, Harp, Pulse, Zither.
    const std::filesystem::path rings = shell.DevicePath("Windows/Rings");
    for (const char *name : {"Bell.wav", "Echo.wav", "Harp.wav", "Zither.wav"})
        std::filesystem::copy_file(rings / "Chime.wav", rings / name);
    OpenFromHome();
    EXPECT_TRUE(Marks(kTone, 1)) << "Chime, the second of the first four";
    const auto arrow = [&](const Area &area) {
        return shell.WaitForShot([&](const Picture &picture) {
            return shelltest::CountNear(picture, area, kOffered, 8) > area.width * area.height / 2;
        });
    };
    EXPECT_TRUE(arrow(kEarlier));
    EXPECT_TRUE(arrow(kLater));

    // Two steps on: Echo, Harp, Pulse, Zither, and Chime out of sight.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(shell.Tap(kLater.x + kLater.width / 2, kLater.y + kLater.height / 2), 0);
    EXPECT_TRUE(shell.WaitForShot([](const Picture &picture) { return Marked(picture, kTone).empty(); }));
    std::size_t from = shell.LogSize();
    const Area zither = Choice(kTone, 3);
    ASSERT_EQ(shell.Tap(zither.x + zither.width / 2, zither.y + zither.height / 2), 0);
    EXPECT_TRUE(shell.Logs("sounds: Tone Zither", from));
    EXPECT_EQ(String(kRingToneKey, u"Sound"), u"\\Windows\\Rings\\Zither.wav");
    EXPECT_TRUE(Marks(kTone, 3));

    // Back to the start, where Bell is, and chosen there.
    ASSERT_EQ(shell.Tap(kEarlier.x + kEarlier.width / 2, kEarlier.y + kEarlier.height / 2), 0);
    ASSERT_EQ(shell.Tap(kEarlier.x + kEarlier.width / 2, kEarlier.y + kEarlier.height / 2), 0);
    EXPECT_TRUE(shell.WaitForShot([](const Picture &picture) { return Marked(picture, kTone).empty(); }));
    from = shell.LogSize();
    const Area bell = Choice(kTone, 0);
    ASSERT_EQ(shell.Tap(bell.x + bell.width / 2, bell.y + bell.height / 2), 0);
    EXPECT_TRUE(shell.Logs("sounds: Tone Bell", from));
    EXPECT_EQ(String(kRingToneKey, u"Sound"), u"\\Windows\\Rings\\Bell.wav");
    EXPECT_TRUE(Marks(kTone, 0));
}

// What another program can leave in the ring tones' folder under a tone's name: a
// FIFO, a sparse WAV of 1.5 GB, a link to a sound outside the device. Each is listed;
// a tap on it is answered at once with why it cannot ring, the page goes on taking
// taps, and the ring tone stays the one before, marked as it was.
TEST_F(SoundsPageProcessTest, AToneThatCanNeverRingIsRefusedAtOnceSayingWhy)
{
    const std::filesystem::path rings = shell.DevicePath("Windows/Rings");
    // Beside the device root, not in it.
    const std::filesystem::path outside =
        std::filesystem::path(shell.DevicePath("..")).lexically_normal() / "outside.wav";
    std::filesystem::copy_file(rings / "Pulse.wav", outside);
    std::filesystem::create_symlink(outside, rings / "Outside.wav");
    ASSERT_EQ(::mkfifo((rings / "Chimf.wav").c_str(), 0600), 0);
    std::filesystem::copy_file(rings / "Chime.wav", rings / "Huge.wav");
    std::filesystem::resize_file(rings / "Huge.wav", std::uintmax_t(1536) << 20);
    // Listed by name: Chime, Chimf, Huge, Outside (and Pulse past the arrow).
    OpenFromHome();
    EXPECT_TRUE(Marks(kTone, 0));

    struct Case {
        int slot;
        const char *said;
    } const cases[] = {
        {1, "sounds: says Chimf cannot be the ring tone: not a regular file"},
        {2, "sounds: says Huge cannot be the ring tone: larger than its limit"},
        {3, "sounds: says Outside cannot be the ring tone: a link out of the device root"},
    };
    bool eventsOn = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        std::size_t from = shell.LogSize();
        const Area choice = Choice(kTone, c.slot);
        ASSERT_EQ(shell.Tap(choice.x + choice.width / 2, choice.y + choice.height / 2), 0);
        EXPECT_TRUE(shell.Logs(c.said, from, std::chrono::seconds(10)));
        EXPECT_EQ(String(kRingToneKey, u"Sound"), u"\\Windows\\Rings\\Chime.wav");
        EXPECT_TRUE(Marks(kTone, 0)) << "the ring tone before stays marked";
        // The page is not held: the next tap is taken at once.
        from = shell.LogSize();
        eventsOn = !eventsOn;
        const Area events = Choice(kEvents, eventsOn ? 0 : 1);
        ASSERT_EQ(shell.Tap(events.x + events.width / 2, events.y + events.height / 2), 0);
        EXPECT_TRUE(shell.Logs(eventsOn ? "sounds: Events On" : "sounds: Events Off", from, std::chrono::seconds(10)));
    }
    // A tone that can ring is still taken.
    std::size_t from = shell.LogSize();
    const Area chime = Choice(kTone, 0);
    ASSERT_EQ(shell.Tap(chime.x + chime.width / 2, chime.y + chime.height / 2), 0);
    EXPECT_TRUE(shell.Logs("sounds: Tone Chime", from));
    EXPECT_EQ(shell.Log().find("sounds: says The ring tone could not be set"), std::string::npos) << shell.Log();
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
    std::filesystem::remove(outside);
}

} // namespace
