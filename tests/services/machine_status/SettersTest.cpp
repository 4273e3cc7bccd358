// What setting the sound and radio values does to the platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/Recorder.h"
#include "platform/phone/WirelessDevices.h"
#include "platform/registry/RegistryApi.h"
#include "platform/sound/SoundSettings.h"
#include "platform/sound/WaveOutVolume.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/RadioConversions.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace reg = platform::registry;
namespace snd = platform::sound;
namespace phone = platform::phone;
namespace registry = platform::registry;

namespace {

std::uint32_t Dword(reg::Key root, const char16_t *path, const char16_t *name)
{
    std::uint32_t value = 0xDEADBEEF;
    reg::GetDWORD(root, path, name, value);
    return value;
}

std::uint32_t SoundType()
{
    snd::SoundFileInfo info;
    EXPECT_EQ(snd::SndGetSound(snd::SND_EVENT_ALL, &info), snd::S_OK);
    return info.type;
}

void SetSoundType(std::uint32_t type)
{
    snd::SoundFileInfo info;
    info.type = type;
    ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::S_OK);
}

bool Recorded(const std::string &prefix)
{
    const auto calls = phone::RecordedCalls();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string &c) { return c.rfind(prefix, 0) == 0; });
}

void ExpectThrowText(const std::function<void()> &call, const char *text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), text);
    }
}

class SettersTest : public ::testing::Test {
protected:
    SettersTest() { phone::ResetSubstitutes(); }
    ~SettersTest() override { phone::ResetSubstitutes(); }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
    MachineStatus status;
};

const char16_t *const kShellOverrides = u"ControlPanel\\Notifications\\ShellOverrides";

TEST_F(SettersTest, SystemVolumeSetsTheWaveOutputAndTheSavedStep)
{
    status.SystemVolume.SetValue(100);
    std::uint32_t wave = 0;
    ASSERT_EQ(snd::waveOutGetVolume(0, &wave), 0u);
    EXPECT_EQ(wave, 0xFFFFFFFFu);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedVolume"), 0xFFFFFFFFu);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume"), 0xFFFFFFFFu);
    EXPECT_EQ(status.SystemVolume.GetValue(), 100u);

    status.SystemVolume.SetValue(50);
    EXPECT_EQ(status.SystemVolume.GetValue(), 50u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedVolume"), 7u * 0x11111111u);
    status.SystemVolume.SetValue(1);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedVolume"), 0x11111111u);
    status.SystemVolume.SetValue(0);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedVolume"), 0u);
}

TEST_F(SettersTest, RingVolumeKeepsItsStepsAndTurnsSoundsBackOn)
{
    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    status.RingVolume.SetValue(5);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 1u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedRingerVolume"), 0x11111111u);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_ON);

    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    status.RingVolume.SetValue(0);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 0u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, kShellOverrides, u"SavedRingerVolume"), 0u);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_VIBRATE);

    status.RingVolume.SetValue(100);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 5u);
    EXPECT_EQ(status.RingVolume.GetValue(), 100u);

    // A silent ringer reads its saved step.
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Ringer", 0), reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", 3),
              reg::ERROR_SUCCESS);
    EXPECT_EQ(status.RingVolume.GetValue(), 60u);
}

TEST_F(SettersTest, RingModeNoneIsRefusedBeforeTheSoundTypeChanges)
{
    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    ExpectThrowText([&] { status.RingMode.SetValue(RingModeType::None); }, "Unexpected RingModeType value");
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_VIBRATE);

    status.RingMode.SetValue(RingModeType::IncreasingRing);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_ON);
    EXPECT_EQ(status.RingMode.GetValue(), RingModeType::IncreasingRing);
}

TEST_F(SettersTest, ScreenAndKeyboardVolumesStoreTheirLevels)
{
    status.KeyboardVolume.SetValue(VolumeLevel::Loud);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Key"), 0x10002u);
    EXPECT_EQ(status.KeyboardVolume.GetValue(), VolumeLevel::Loud);
    ExpectThrowText([&] { status.ScreenVolume.SetValue(VolumeLevel::None); }, "Unexpected VolumeLevel value");
    EXPECT_EQ(status.ScreenVolume.GetValue(), VolumeLevel::Soft);
}

TEST_F(SettersTest, EventSoundsSwitchTheNotificationOptions)
{
    const char16_t *guid = u"ControlPanel\\Notifications\\{DDBD3B44-80B0-4b24-9DC4-839FEA6E559E}";
    const char16_t *other = u"ControlPanel\\Notifications\\Extra";
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER, other, u"Options", 0x31), reg::ERROR_SUCCESS);
    ASSERT_EQ(reg::SetDWORD(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute", 0xF7), reg::ERROR_SUCCESS);

    status.EventSoundsOn.SetValue(false);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, guid, u"Options"), 0u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, other, u"Options"), 0x30u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute"), 0xF3u);
    EXPECT_FALSE(status.EventSoundsOn.GetValue());

    status.EventSoundsOn.SetValue(true);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, guid, u"Options"), 1u);
    // Switching on touches only the five known notifications.
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, other, u"Options"), 0x30u);
    EXPECT_EQ(Dword(reg::HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Mute"), 0xF7u);
    EXPECT_TRUE(status.EventSoundsOn.GetValue());
}

TEST_F(SettersTest, ProfileSetsTheSoundTypeAndTheName)
{
    status.ActiveProfile.SetValue(Profile::Vibrate);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_VIBRATE);
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Vibrate);
    status.ActiveProfile.SetValue(Profile::Automatic);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_VIBRATE);
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Automatic);
    status.ActiveProfile.SetValue(Profile::Silent);
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_NONE);
    // Silent all sounds read as a silent ring mode.
    EXPECT_EQ(status.RingMode.GetValue(), RingModeType::Silent);
}

TEST_F(SettersTest, FlightModeSwitchesTheRadiosAndReportsFailures)
{
    ASSERT_TRUE(phone::SwitchWifi(true));
    EXPECT_TRUE(status.FlightModeOff.GetValue());
    status.FlightModeOff.SetValue(false);
    EXPECT_FALSE(status.FlightModeOff.GetValue());
    EXPECT_FALSE(status.PhoneRadioOn.GetValue());
    EXPECT_FALSE(status.WifiOn.GetValue());
    status.FlightModeOff.SetValue(true);
    EXPECT_TRUE(status.PhoneRadioOn.GetValue());
    EXPECT_TRUE(status.WifiOn.GetValue());

    phone::SetAnswer(phone::Call::WirelessState, phone::Answer::Fail);
    ExpectThrowText([&] { status.FlightModeOff.GetValue(); }, "Failed to get the flight mode state.");
    phone::SetAnswer(phone::Call::SetWirelessState, phone::Answer::Fail);
    ExpectThrowText([&] { status.FlightModeOff.SetValue(false); }, "Failed to enter or leave fight mode.");
}

TEST_F(SettersTest, BluetoothOffAndNoneBothGiveModeZero)
{
    status.BluetoothStatus.SetValue(BluetoothConnectionStatus::Discoverable);
    EXPECT_EQ(status.BluetoothStatus.GetValue(), BluetoothConnectionStatus::Discoverable);
    EXPECT_TRUE(status.BluetoothPresent.GetValue());
    status.BluetoothStatus.SetValue(BluetoothConnectionStatus::Connectable);
    status.BluetoothStatus.SetValue(BluetoothConnectionStatus::None);
    status.BluetoothStatus.SetValue(BluetoothConnectionStatus::Off);
    EXPECT_EQ(phone::RecordedCalls(), (std::vector<std::string>{"bluetooth-mode 2", "bluetooth-mode 1",
                                                                 "bluetooth-mode 0", "bluetooth-mode 0"}));
    EXPECT_EQ(status.BluetoothStatus.GetValue(), BluetoothConnectionStatus::Off);
}

TEST_F(SettersTest, WifiFollowsTheConfiguredAdapterName)
{
    status.WifiOn.SetValue(true);
    EXPECT_TRUE(status.WifiOn.GetValue());
    status.WifiOn.SetValue(false);
    EXPECT_FALSE(status.WifiOn.GetValue());

    // No adapter of that name: nothing changes, and that is no failure.
    ASSERT_EQ(reg::SetString(reg::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Gavrel\\WLAN", u"DeviceName", u"OTHER1"),
              reg::ERROR_SUCCESS);
    phone::ClearRecordedCalls();
    status.WifiOn.SetValue(true);
    EXPECT_FALSE(status.WifiOn.GetValue());
    EXPECT_FALSE(Recorded("radio-state"));
}

TEST_F(SettersTest, APhoneRadioAlreadyInTheWantedStateIsNotTouched)
{
    status.PhoneRadioOn.SetValue(true);
    EXPECT_FALSE(Recorded("radio-state"));
    status.PhoneRadioOn.SetValue(false);
    EXPECT_TRUE(Recorded("radio-state 2"));
    EXPECT_FALSE(status.PhoneRadioOn.GetValue());
    EXPECT_FALSE(status.IncomingCallRequest.GetValue());
}

TEST_F(SettersTest, DataRadioOnReadsTheDisabledFlagAndAnySetSwitchesDataOff)
{
    EXPECT_FALSE(status.DataRadioOn.GetValue());
    status.DataRadioOn.SetValue(true);
    EXPECT_TRUE(status.DataRadioOn.GetValue()); // data services are now disabled
    EXPECT_TRUE(Recorded("ras-hangup Cellular"));
    EXPECT_TRUE(Recorded("ril-devspecific 1337 1"));
    EXPECT_FALSE(phone::IsDataEnabled());

    ASSERT_TRUE(phone::SwitchData(true));
    phone::ClearRecordedCalls();
    status.DataRadioOn.SetValue(false);
    EXPECT_TRUE(Recorded("ras-hangup Cellular"));
    EXPECT_FALSE(phone::IsDataEnabled());
}

TEST_F(SettersTest, TheRadioLayerMayNotKnowTheDataRequest)
{
    phone::SetAnswer(phone::Call::RilDeviceSpecific, phone::Answer::NotImplemented);
    EXPECT_NO_THROW(status.DataRadioOn.SetValue(false));
    phone::SetAnswer(phone::Call::RilDeviceSpecific, phone::Answer::Fail);
    ExpectThrowText([&] { status.DataRadioOn.SetValue(false); }, "Failed to turn the data radio off.");
    phone::SetAnswer(phone::Call::RilDeviceSpecific, phone::Answer::Default);
    phone::SetAnswer(phone::Call::RilOpen, phone::Answer::Fail);
    ExpectThrowText([&] { status.DataRadioOn.SetValue(false); }, "Failed to turn the data radio off.");
}

TEST_F(SettersTest, SynchronizingAndPushMailActOnThePlatform)
{
    status.Synchronizing.SetValue(true);
    EXPECT_TRUE(status.Synchronizing.GetValue());
    status.Synchronizing.SetValue(false);
    EXPECT_FALSE(status.Synchronizing.GetValue());
    EXPECT_TRUE(Recorded("sync-start"));
    EXPECT_TRUE(Recorded("sync-stop"));

    status.PushMailOn.SetValue(true);
    EXPECT_TRUE(status.PushMailOn.GetValue());
    EXPECT_EQ(registry::ReadString(registry::Key::LocalMachine, u"Software\\Trelin\\EmulatedDevice\\Sync", u"PeakFrequency"),
              u"-1");
    status.PushMailOn.SetValue(false);
    EXPECT_FALSE(status.PushMailOn.GetValue());
    EXPECT_EQ(registry::ReadString(registry::Key::LocalMachine, u"Software\\Trelin\\EmulatedDevice\\Sync",
                                u"OffPeakFrequency"),
              u"0");
}

} // namespace
