// Each converter's table of registry forms and values.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/gdi/SystemColor.h"
#include "platform/sound/SoundSettings.h"
#include "services/machine_status/RadioConversions.h"
#include "services/machine_status/SoundConversions.h"
#include "services/machine_status/StatusConversions.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace snd = platform::sound;

namespace {

// Passes only if the call throws and the message matches exactly; returning normally is recorded
// as a failure too.
void ExpectThrowText(const std::function<void()> &call, const char *text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), text);
    }
}

// Writing cuts off the fraction, so reading has to round. For 1 percent, 65535 / 100 gives 655,
// and 655 * 100 / 65535 is just under 1, which plain truncation would turn into 0.
TEST(VolumeConversion, EveryPercentageReadsBackAsWritten)
{
    for (std::uint32_t p = 0; p <= 100; ++p)
        EXPECT_EQ(VolumePercentFromRaw(VolumePercentToRaw(0, p)), p) << p;
}

TEST(VolumeConversion, Table)
{
    // The same 16 bit level goes into both halves: 50 percent of 65535 is 32767, or 0x7FFF, giving
    // 0x7FFF7FFF. Percentages above 100 count as 100, and nothing of the old value 0x12345678
    // survives.
    struct Row {
        std::uint32_t percent, raw;
    } rows[] = {{0, 0}, {100, 0xFFFFFFFFu}, {150, 0xFFFFFFFFu}, {50, 0x7FFF7FFFu}, {1, 0x028F028Fu}};
    for (const Row &row : rows)
        EXPECT_EQ(VolumePercentToRaw(0x12345678u, row.percent), row.raw) << row.percent;
    // Reading looks at the low half alone, so 0xFFFF0000 is 0 percent. Both 0x7FFF and 0x8000 lie
    // next to the middle and round to 50.
    struct Read {
        std::uint32_t raw, percent;
    } reads[] = {{0xFFFF, 100}, {0xFFFF0000u, 0}, {0x7FFF, 50}, {0x00010000u | 0x8000, 50}};
    for (const Read &read : reads)
        EXPECT_EQ(VolumePercentFromRaw(read.raw), read.percent) << std::hex << read.raw;
}

TEST(VolumeLevelConversion, Table)
{
    // Bit 0 makes the level soft even when the loud bits are set as well, as in 0x10003. Loud
    // takes bit 16 and bit 1 together; either of them alone, 0x10000 or 2, reads as mute.
    struct Row {
        std::uint32_t raw;
        VolumeLevel::Value level;
    } rows[] = {{0, VolumeLevel::Mute},        {1, VolumeLevel::Soft},    {0x10003, VolumeLevel::Soft},
                {0x10002, VolumeLevel::Loud},  {2, VolumeLevel::Mute},    {0x10000, VolumeLevel::Mute}};
    for (const Row &row : rows)
        EXPECT_EQ(VolumeLevelFromRaw(row.raw), row.level) << std::hex << row.raw;
    // The old value 7 has no influence on the result, unlike in the event sounds conversion, which
    // keeps foreign bits.
    EXPECT_EQ(VolumeLevelToRaw(7, VolumeLevel::Mute), 0u);
    EXPECT_EQ(VolumeLevelToRaw(7, VolumeLevel::Soft), 1u);
    EXPECT_EQ(VolumeLevelToRaw(7, VolumeLevel::Loud), 0x10002u);
    // None can be asked for but has no raw form, so it throws just like a number outside the
    // enumeration.
    ExpectThrowText([] { VolumeLevelToRaw(0, VolumeLevel::None); }, "Unexpected VolumeLevel value");
    ExpectThrowText([] { VolumeLevelToRaw(0, static_cast<VolumeLevel::Value>(9)); }, "Unexpected VolumeLevel value");
}

TEST(EventSoundsConversion, OnlyItsOwnBitChanges)
{
    // Bit 2, value 4, decides, and a set bit means that the sounds are on. The value 3 has only
    // the two bits below it and reads as off.
    EXPECT_TRUE(EventSoundsFromMute(4));
    EXPECT_FALSE(EventSoundsFromMute(3));
    EXPECT_EQ(EventSoundsToMute(0, true), 4u);
    EXPECT_EQ(EventSoundsToMute(0xF0, true), 0xF4u);
    EXPECT_EQ(EventSoundsToMute(7, false), 3u);
    // The other bits belong to other settings and stay as they were.
    EXPECT_EQ(EventSoundsToMute(0xFC, false), 0xF8u);
    // The highest bit must survive too: clearing 4 turns the final F into B and leaves the rest.
    EXPECT_EQ(EventSoundsToMute(0x8000000Fu, false), 0x8000000Bu);
}

// Needs a device root because the ring mode depends on the stored sound type as well as on the
// script passed in.
class SoundTypeConversion : public ::testing::Test {
protected:
    void SetSoundType(std::uint32_t type)
    {
        snd::SoundFileInfo info;
        info.type = type;
        ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::S_OK);
    }
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(SoundTypeConversion, RingModeFollowsTheScriptUnlessAllSoundsAreOff)
{
    // A script is matched as a whole and by case: the upper case form of the ring script gives
    // None, and so does an empty one.
    struct Row {
        const char16_t *script;
        RingModeType::Value mode;
    } rows[] = {{u"a", RingModeType::Silent},          {u"apw3r", RingModeType::Ring},
                {u"av3w3r", RingModeType::Vibrate},    {u"v3w3apw3r", RingModeType::VibrateThenRing},
                {u"av0pw3r", RingModeType::VibrateAndRing}, {u"c50apw3c150r", RingModeType::IncreasingRing},
                {u"p", RingModeType::RingOnce},        {u"APW3R", RingModeType::None},
                {u"", RingModeType::None}};
    SetSoundType(snd::SND_SOUNDTYPE_ON);
    for (const Row &row : rows) {
        EXPECT_EQ(RingModeFromScript(Bstrlib::BString(row.script)), row.mode);
        // None stands for an unrecognised script and cannot be written back; the end of the test
        // checks that trying throws.
        if (row.mode != RingModeType::None) {
            EXPECT_EQ(RingModeToScript(Bstrlib::BString(), row.mode), row.script);
        }
    }
    // The script stays the same from here on and reads as Ring while sounds are on, so each
    // different answer below comes from the sound type.
    SetSoundType(snd::SND_SOUNDTYPE_NONE);
    EXPECT_EQ(RingModeFromScript(Bstrlib::BString(u"apw3r")), RingModeType::Silent);
    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    EXPECT_EQ(RingModeFromScript(Bstrlib::BString(u"apw3r")), RingModeType::Vibrate);
    // A sound type that cannot be read leaves the script's answer.
    snd::SetSoundReadsFail(true);
    EXPECT_EQ(RingModeFromScript(Bstrlib::BString(u"apw3r")), RingModeType::Ring);
    // Switched back so that later sound reads work again.
    snd::SetSoundReadsFail(false);

    ExpectThrowText([] { RingModeToScript(Bstrlib::BString(), RingModeType::None); }, "Unexpected RingModeType value");
    ExpectThrowText([] { RingModeToScript(Bstrlib::BString(), static_cast<RingModeType::Value>(8)); },
                    "Unexpected RingModeType value");
}

TEST(ProfileConversion, Table)
{
    // Names are matched by case, so the lower case form of Silent falls back to Normal, as an
    // empty name does.
    struct Row {
        const char16_t *name;
        Profile::Value profile;
    } rows[] = {{u"Normal", Profile::Normal},   {u"Silent", Profile::Silent}, {u"Vibrate", Profile::Vibrate},
                {u"Automatic", Profile::Automatic}, {u"silent", Profile::Normal}, {u"", Profile::Normal}};
    for (const Row &row : rows)
        EXPECT_EQ(ProfileFromName(Bstrlib::BString(row.name)), row.profile);
    EXPECT_EQ(ProfileToName(Bstrlib::BString(), Profile::Automatic), u"Automatic");
    EXPECT_EQ(ProfileToName(Bstrlib::BString(), Profile::Silent), u"Silent");
    ExpectThrowText([] { ProfileToName(Bstrlib::BString(), static_cast<Profile::Value>(4)); },
                    "Unexpected RingModeType value");
}

TEST(RadioConversion, Table)
{
    // The two lowest bits give the status and bit 3 tells whether the hardware is present, each
    // read without regard to the other. 0xB is 8 + 3, so it is both present and discoverable,
    // while 8 alone is present and off.
    struct Row {
        std::uint32_t raw;
        BluetoothConnectionStatus::Value status;
        bool present;
    } rows[] = {{0, BluetoothConnectionStatus::Off, false},
                {1, BluetoothConnectionStatus::Connectable, false},
                {2, BluetoothConnectionStatus::None, false},
                {3, BluetoothConnectionStatus::Discoverable, false},
                {8, BluetoothConnectionStatus::Off, true},
                {0xB, BluetoothConnectionStatus::Discoverable, true}};
    for (const Row &row : rows) {
        EXPECT_EQ(BluetoothStatusFromRaw(row.raw), row.status) << row.raw;
        EXPECT_EQ(BluetoothPresentFromRaw(row.raw), row.present) << row.raw;
    }
    // Bits are counted from zero, so bit 1 is the value 2. 0xFFFD has every other bit of the low
    // word set and must still read as false.
    EXPECT_TRUE(Bit1FromRaw(2));
    EXPECT_FALSE(Bit1FromRaw(0xFFFD));
    EXPECT_TRUE(Bit4FromRaw(0x10));
    EXPECT_TRUE(Bit16FromRaw(0x10000));
    EXPECT_FALSE(Bit16FromRaw(0x20000));
    EXPECT_TRUE(Bit17FromRaw(0x20000));
    EXPECT_TRUE(PhoneRadioOnFromStatus(0x30000));
    EXPECT_FALSE(PhoneRadioOnFromStatus(0x10));
    // DataRadioOn reads the disabled flag as it is.
    EXPECT_TRUE(NonZeroFromRaw(1));
    EXPECT_FALSE(NonZeroFromRaw(0));
}

TEST(StatusConversion, NetworkAndBusyStatus)
{
    // Where several of the low bits are set, the highest one names the network: 0x41 goes by 0x40,
    // 0x1F by 0x10 and 0x0C by 0x08. The top bit ranks last, so 0x80000000 is CSD by itself, but
    // 0x80000001 goes by its lowest bit and is GPRS. A bit without a meaning, such as 0x100, gives
    // None.
    struct Net {
        std::uint32_t raw;
        NetworkType::Value type;
    } nets[] = {{0, NetworkType::None},      {0x41, NetworkType::HSDPA},    {0x80000000u, NetworkType::CSD},
                {0x80000001u, NetworkType::GPRS}, {0x1F, NetworkType::UMTS}, {0x20, NetworkType::EVDV},
                {0x0C, NetworkType::EDGE},  {0x04, NetworkType::EVDO},     {0x02, NetworkType::RTT},
                {0x100, NetworkType::None}};
    for (const Net &net : nets)
        EXPECT_EQ(NetworkTypeFromRaw(net.raw), net.type) << std::hex << net.raw;
    // Values past the four known ones give None instead of throwing, even the largest.
    struct Busy {
        std::uint32_t raw;
        BusyStatus::Value status;
    } busy[] = {{0, BusyStatus::Free}, {1, BusyStatus::Tentative}, {2, BusyStatus::Busy},
                {3, BusyStatus::OutOfOffice}, {4, BusyStatus::None}, {0xFFFFFFFFu, BusyStatus::None}};
    for (const Busy &b : busy)
        EXPECT_EQ(BusyStatusFromRaw(b.raw), b.status) << b.raw;
    // The upper half is 0x4B, which is 75; the 2 in the lower half is dropped.
    EXPECT_EQ(HighWordFromRaw(0x4B0002), 75u);
}

// Passes the length along with the bytes, so zero bytes within the list count as data.
BinaryRegistryData Binary(std::initializer_list<std::uint8_t> bytes)
{
    std::vector<std::uint8_t> v(bytes);
    return BinaryRegistryData(v.data(), std::uint32_t(v.size()));
}

TEST(StatusConversion, AlarmsAndTimes)
{
    EXPECT_FALSE(AlarmOnFromFlags(BinaryRegistryData()));
    EXPECT_TRUE(AlarmOnFromFlags(Binary({1, 0})));
    // The 1 in the second byte must not count: the flag is the lowest bit of the first byte, and 2
    // does not have it.
    EXPECT_FALSE(AlarmOnFromFlags(Binary({2, 1})));
    EXPECT_TRUE(AlarmOnFromFlags(Binary({1}))); // short data reads what is there

    // The minutes since midnight are stored low byte first: 0xA4 is 164, plus 1 * 256 makes 420,
    // which is 7 hours and 0 minutes. The year stays 0 because the value holds no date.
    const Time seven = AlarmTimeFromMinutes(Binary({0xA4, 0x01})); // 420
    EXPECT_EQ(seven.Get().hour, 7);
    EXPECT_EQ(seven.Get().minute, 0);
    EXPECT_EQ(seven.Get().year, 0);
    // 0x9F is 159, plus 5 * 256 makes 1439, the last minute of the day.
    const Time late = AlarmTimeFromMinutes(Binary({0x9F, 0x05})); // 1439
    EXPECT_EQ(late.Get().hour, 23);
    EXPECT_EQ(late.Get().minute, 59);
    // No data gives an invalid time, not midnight, which would be a real alarm time.
    EXPECT_FALSE(AlarmTimeFromMinutes(BinaryRegistryData()).IsValid());

    EXPECT_EQ(FirstByteFromBinary(Binary({0x1F, 0x22})), 0x1F);
    EXPECT_EQ(FirstByteFromBinary(BinaryRegistryData()), 0);

    EXPECT_FALSE(LocalTimeFromFileTime(BinaryRegistryData()).IsValid());
    // 2026-01-02 03:04:05 UTC.
    platform::clock::SystemTime utc{2026, 1, 5, 2, 3, 4, 5, 0};
    std::uint64_t fileTime = 0;
    ASSERT_TRUE(platform::clock::SystemTimeToFileTime(utc, fileTime));
    std::vector<std::uint8_t> bytes(8);
    // Lays the 64 bit time out low byte first, whatever the byte order of the machine running the
    // test.
    for (int i = 0; i < 8; ++i)
        bytes[std::size_t(i)] = std::uint8_t(fileTime >> (8 * i));
    const Time local = LocalTimeFromFileTime(BinaryRegistryData(bytes.data(), 8));
    // The expected value goes through the same local time zone, so the test does not depend on
    // where it runs.
    EXPECT_EQ(local, Time(utc).ToLocal());
    EXPECT_TRUE(local.IsValid());
}

TEST(StatusConversion, Colours)
{
    // The raw value holds alpha, red, green and blue from the top byte down, while the Color
    // constructor takes alpha last. 0x80112233 therefore becomes (0x11, 0x22, 0x33, 0x80).
    const tavra::Color color = ColorFromRaw(0x80112233u);
    EXPECT_EQ(color, tavra::Color(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(ColorToRaw(0, color), 0x80112233u);
    // The old value has all bits set, and none of them may show in the result.
    EXPECT_EQ(ColorToRaw(0xFFFFFFFFu, tavra::Color(1, 2, 3, 4)), 0x04010203u);
    // 0 is the theme's colour, not black and not the index itself.
    const std::uint32_t theme = platform::gdi::GetSysColor(0x40000005u);
    EXPECT_EQ(ColorFromRaw(0), ColorFromRaw(theme));
    EXPECT_NE(ColorFromRaw(0), tavra::Color(0, 0, 0, 0));
    EXPECT_NE(ColorFromRaw(0), ColorFromRaw(0x40000005u));
    // A small value other than 0 is taken literally: 255 is full blue with alpha 0.
    EXPECT_EQ(ColorFromRaw(255), tavra::Color(0, 0, 0xFF, 0));
}

} // namespace
