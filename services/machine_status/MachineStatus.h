#pragma once
// The device's state and the shell's own registry settings as 86 registry
// values with change events: volumes, ring mode and profile, phone, network
// and radios, battery, unread counts, clock, alarms, appointments and product
// settings. Each value reads the registry afresh; nothing is watched until a
// handler connects to a value's event. UI thread (the profile routines of the
// watching instance build short-lived ones on the notification thread).
//
// DataRadioOn is true while the phone's data services are disabled, and
// setting it to either value switches the data connection off: the bundled
// pages are written against exactly that.
//
// CurrentCallNumber and CurrentCallName are the call the phone has on (empty
// while none is): pages show it whoever placed it.
#include <cstdint>
#include <memory>

#include "foundation/BString.h"
#include "foundation/BinaryRegistryData.h"
#include "foundation/RegistryKey.h"
#include "services/common/Time.h"
#include "services/machine_status/BluetoothConnectionStatus.h"
#include "services/machine_status/BusyStatus.h"
#include "services/machine_status/NetworkType.h"
#include "services/machine_status/Profile.h"
#include "services/machine_status/RingModeType.h"
#include "services/machine_status/VolumeLevel.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/machine_status/registryvalue/RegistryValue.h"
#include "tavra/include/Color.h"

namespace Trelin::Services {

using DwordValue = RegistryValue<std::uint32_t>;
using BoolValue = RegistryValue<std::uint32_t, bool>;
using VolumeLevelValue = RegistryValue<std::uint32_t, VolumeLevel::Value>;
using NetworkTypeValue = RegistryValue<std::uint32_t, NetworkType::Value>;
using BluetoothStatusValue = RegistryValue<std::uint32_t, BluetoothConnectionStatus::Value>;
using BusyStatusValue = RegistryValue<std::uint32_t, BusyStatus::Value>;
using ColorValue = RegistryValue<std::uint32_t, tavra::Color>;
using StringValue = RegistryValue<Bstrlib::BString>;
using RingModeValue = RegistryValue<Bstrlib::BString, RingModeType::Value>;
using ProfileValue = RegistryValue<Bstrlib::BString, Profile::Value>;
using TimeValue = RegistryValue<BinaryRegistryData, Time>;
using BinaryBoolValue = RegistryValue<BinaryRegistryData, bool>;
using ByteValue = RegistryValue<BinaryRegistryData, unsigned char>;

class MachineStatus {
public:
    // Throws std::exception when no UI dispatcher is registered.
    MachineStatus();
    virtual ~MachineStatus();
    MachineStatus(const MachineStatus &) = delete;
    MachineStatus &operator=(const MachineStatus &) = delete;

    // The enabled alarm that rings next within a day from now; false when none.
    // The time holds the alarm's hour and minute. Throws "Unexpected day of
    // week." for a clock that reports no weekday.
    bool GetNextAlarm(Time &time);
    // The own number of the cellular line, empty when none is found.
    static Bstrlib::BString GetPhoneNumber();
    // Refreshes "PushMailOn" and "ActiveSyncConfigured" on a thread of its own.
    static void ForceRegistrySync();

private:
    using KeyPtr = std::shared_ptr<RegistryKey>;
    KeyPtr m_key1;
    KeyPtr m_key2;
    KeyPtr m_key3;
    KeyPtr m_key4;
    KeyPtr m_key5;
    KeyPtr m_key6;
    KeyPtr m_key7;
    KeyPtr m_key8;
    KeyPtr m_key9;
    KeyPtr m_key10;
    KeyPtr m_key11;
    KeyPtr m_key12;
    KeyPtr m_key13;
    KeyPtr m_key14;
    KeyPtr m_key15;
    KeyPtr m_key16;
    KeyPtr m_key17;
    KeyPtr m_key18;
    KeyPtr m_key19;
    KeyPtr m_key20;
    KeyPtr m_key21;
    KeyPtr m_key22;
    KeyPtr m_key23;
    KeyPtr m_key24;
    KeyPtr m_key25;
    KeyPtr m_key26;
    KeyPtr m_key27;
    KeyPtr m_key28;
    KeyPtr m_key29;
    KeyPtr m_key30;
    KeyPtr m_key31;
    KeyPtr m_key32;
    KeyPtr m_key33;
    KeyPtr m_key34;
    KeyPtr m_key35;

public:
    DwordValue SystemVolume;
    DwordValue RingVolume;
    VolumeLevelValue ScreenVolume;
    VolumeLevelValue KeyboardVolume;
    BoolValue EventSoundsOn;
    RingModeValue RingMode;
    StringValue CurrentRingtonePath;
    ProfileValue ActiveProfile;
    DwordValue DisplayRotation;
    DwordValue MissedCalls;
    StringValue MobileOperator;
    DwordValue SignalStrength;
    BoolValue PhoneRadioOn;
    BoolValue IncomingCallRequest;
    BoolValue OutgoingCallRequest;
    StringValue CurrentCallNumber{
        m_key6, Bstrlib::BString(u"Current Call Number"), &RawString, nullptr, nullptr, Bstrlib::BString()};
    StringValue CurrentCallName{
        m_key6, Bstrlib::BString(u"Current Call Name"), &RawString, nullptr, nullptr, Bstrlib::BString()};
    NetworkTypeValue AvailableNetwork;
    NetworkTypeValue ConnectedNetwork;
    BoolValue DataRadioOn;
    BoolValue Cradled;
    BoolValue CameraPresent;
    BoolValue CameraActive;
    BoolValue WifiOn;
    BoolValue WifiConnected;
    BoolValue BluetoothPresent;
    BluetoothStatusValue BluetoothStatus;
    BoolValue FlightModeOff;
    DwordValue BatteryLife;
    BoolValue BatteryCharging;
    DwordValue EmailUnread;
    DwordValue SMSUnread;
    DwordValue MMSUnread;
    DwordValue VoicemailUnread;
    BoolValue KeyboardPresent;
    TimeValue CurrentTime;
    DwordValue TimeZone;
    DwordValue TwentyFourHourTime;
    BinaryBoolValue AlarmOn_0;
    BinaryBoolValue AlarmOn_1;
    BinaryBoolValue AlarmOn_2;
    TimeValue AlarmTime_0;
    TimeValue AlarmTime_1;
    TimeValue AlarmTime_2;
    ByteValue AlarmDays_0;
    ByteValue AlarmDays_1;
    ByteValue AlarmDays_2;
    StringValue AllDayAppointmentSubject;
    StringValue AllDayAppointmentLocation;
    BusyStatusValue AllDayAppointmentBusyStatus;
    StringValue CurrentAppointmentSubject;
    StringValue CurrentAppointmentLocation;
    TimeValue CurrentAppointmentStartTime;
    TimeValue CurrentAppointmentEndTime;
    BusyStatusValue CurrentAppointmentBusyStatus;
    StringValue NextAppointmentSubject;
    StringValue NextAppointmentLocation;
    TimeValue NextAppointmentStartTime;
    TimeValue NextAppointmentEndTime;
    StringValue VersionNumber;
    DwordValue UpdateState;
    DwordValue DoNotShowInstallDialogOnLoad;
    DwordValue DoNotShowDownloadDialogOnLoad;
    BoolValue Synchronizing;
    StringValue HomeBackgroundPath;
    StringValue CachedBackgroundPath;
    BoolValue PushMailOn;
    BoolValue SyncConfigured;
    StringValue HomeLSKText;
    StringValue HomeLSKPath;
    StringValue HomeLSKArguments;
    StringValue HomeRSKText;
    StringValue HomeRSKPath;
    StringValue HomeRSKArguments;
    StringValue Locale;
    BoolValue DoNotShowWireless;
    ColorValue FadeColor;
    DwordValue UlmoHomeZone;
    StringValue UlmoHomeZoneString;
    DwordValue TesmarAndKrelHomeZone;
    StringValue TesmarAndKrelHomeZoneString;
    StringValue MoviNandFolder;
    DwordValue IsSlideOut;
    StringValue CaldrisBrowser;
    StringValue CaldrisUrlPath;
    BoolValue HideInternetBannerUrl;
    // The phone is on another operator's network (bit 9 of the phone's "Status").
    BoolValue Roaming;
    // The SIM's subscriber identity; empty while there is no SIM.
    StringValue SimIdentity;
};

// The push-mail state from the platform's provisioning: -1 unknown or not
// configured, 0 off, 1 on.
int QuerySyncProvisioning();
// The body of the registry-sync thread.
void RefreshSyncRegistryValues();

} // namespace Trelin::Services
