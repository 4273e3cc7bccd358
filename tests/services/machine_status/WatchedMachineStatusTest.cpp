// The shell's own machine status keeps the profile in step with the platform.
#include <gtest/gtest.h>

#include "platform/phone/DeviceStatus.h"
#include "platform/pim/UnreadCounts.h"
#include "platform/pim/MessageDevice.h"
#include "platform/registry/RegistryApi.h"
#include "platform/sound/SoundSettings.h"
#include "services/machine_status/WatchedMachineStatus.h"
#include "tests/support/DeviceTool.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace snd = platform::sound;
namespace reg = platform::registry;

namespace {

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

void SetProfileName(const char16_t *name)
{
    ASSERT_EQ(reg::SetString(reg::HKEY_CURRENT_USER, u"ControlPanel\\Profiles", u"ActiveProfile", name),
              reg::ERROR_SUCCESS);
}

struct Fired {
    int count = 0;
    void Run() { ++count; }
};

class WatchedMachineStatusTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(WatchedMachineStatusTest, NoSoundsMakeTheProfileSilentAtStart)
{
    SetSoundType(snd::SND_SOUNDTYPE_NONE);
    SetProfileName(u"Normal");
    WatchedMachineStatus status;
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Silent);
}

TEST_F(WatchedMachineStatusTest, AnAutomaticProfileVibratesThroughABusyAppointment)
{
    SetSoundType(snd::SND_SOUNDTYPE_ON);
    SetProfileName(u"Automatic");
    platform::phone::Appointment meeting{u"Plan", u"Room 1", 2, std::nullopt, std::nullopt};
    ASSERT_TRUE(platform::phone::SetAppointment(platform::phone::AppointmentKind::Current, meeting));
    WatchedMachineStatus status;
    EXPECT_EQ(SoundType(), snd::SND_SOUNDTYPE_VIBRATE);
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Automatic);
}

TEST_F(WatchedMachineStatusTest, TheProfileFollowsThePlatformsSoundType)
{
    WatchedMachineStatus status;
    ASSERT_EQ(status.ActiveProfile.GetValue(), Profile::Normal);
    Fired fired;
    status.ActiveProfile.OnValueChanged.Connect(&fired, &Fired::Run);

    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    ASSERT_TRUE(ui.RunUntil([&] { return status.ActiveProfile.GetValue() == Profile::Vibrate; }));
    SetSoundType(snd::SND_SOUNDTYPE_NONE);
    ASSERT_TRUE(ui.RunUntil([&] { return status.ActiveProfile.GetValue() == Profile::Silent; }));
    SetSoundType(snd::SND_SOUNDTYPE_ON);
    ASSERT_TRUE(ui.RunUntil([&] { return status.ActiveProfile.GetValue() == Profile::Normal; }));
    ASSERT_TRUE(ui.RunUntil([&] { return fired.count >= 3; }));
}

TEST_F(WatchedMachineStatusTest, AnAppointmentFromAnotherProcessSwitchesTheAutomaticProfile)
{
    SetProfileName(u"Automatic");
    WatchedMachineStatus status;
    Fired fired;
    status.CurrentRingtonePath.OnValueChanged.Connect(&fired, &Fired::Run);
    ASSERT_EQ(RunDeviceTool(root.Path(), {"appointment", "allday", "Offsite", "", "busy"}), 0);
    ASSERT_TRUE(ui.RunUntil([&] { return fired.count > 0 && SoundType() == snd::SND_SOUNDTYPE_VIBRATE; }));
    EXPECT_EQ(status.CurrentRingtonePath.GetValue(), u"*vibrate*");
    EXPECT_EQ(status.ActiveProfile.GetValue(), Profile::Automatic);
}

TEST_F(WatchedMachineStatusTest, StartsWithTheMessageStoresUnreadCounts)
{
    // A fresh device: nothing has opened the message store yet, and the registry's
    // seed says zero. Then a store whose counts the device status lost.
    for (const bool storeMade : {false, true}) {
        SCOPED_TRACE(storeMade ? "store already made" : "fresh device");
        if (storeMade) {
            ASSERT_TRUE(platform::pim::SetUnread(platform::pim::MessageKind::Sms, 99));
            ASSERT_TRUE(platform::pim::SetUnread(platform::pim::MessageKind::Email, 0));
        }
        WatchedMachineStatus status;
        const std::uint32_t shownSms = status.SMSUnread.GetValue();
        const std::uint32_t shownEmail = status.EmailUnread.GetValue();
        std::uint32_t sms = 0;
        std::uint32_t email = 0;
        ASSERT_TRUE(platform::pim::CountUnread(sms, email));
        EXPECT_EQ(sms, 4u) << "the bundled seed's unread text messages";
        EXPECT_EQ(email, 10u) << "the bundled seed's unread mail";
        EXPECT_EQ(shownSms, sms);
        EXPECT_EQ(shownEmail, email);
    }
}

TEST_F(WatchedMachineStatusTest, DestructionClosesTheWatchesFirst)
{
    {
        WatchedMachineStatus status;
    }
    // A watch registered now, once called, proves that any older watch of the
    // same value would have run by then.
    std::mutex mutex;
    std::condition_variable called;
    bool seen = false;
    reg::Notification sentinel = 0;
    ASSERT_EQ(reg::NotifyCallback(reg::HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0", u"Sound",
                                  [&](reg::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                                      std::lock_guard lock(mutex);
                                      seen = true;
                                      called.notify_all();
                                  },
                                  0, sentinel),
              reg::ERROR_SUCCESS);
    SetSoundType(snd::SND_SOUNDTYPE_VIBRATE);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(called.wait_for(lock, std::chrono::seconds(10), [&] { return seen; }));
    }
    reg::CloseNotification(sentinel);
    MachineStatus plain;
    EXPECT_EQ(plain.ActiveProfile.GetValue(), Profile::Normal);
}

} // namespace
