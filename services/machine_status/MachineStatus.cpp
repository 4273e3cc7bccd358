/*
 * Binds each public status member to one registry value: a shared key, a value name, a function
 * that converts the raw data, and two more function pointers that are null where a member has
 * none. The constructor does only this wiring. C++ initialises members in the order the class
 * declares them, not the order of this list, so the keys must be declared ahead of the values that
 * take them. Several members can view the same value: PhoneRadioOn, IncomingCallRequest,
 * OutgoingCallRequest and Roaming all decode "Status" under m_key6, each with its own function.
 */
#include "services/machine_status/MachineStatus.h"

#include "services/machine_status/RadioConversions.h"
#include "services/machine_status/SoundConversions.h"
#include "services/machine_status/StatusConversions.h"
#include "services/machine_status/registryvalue/PlainConversions.h"

namespace Trelin::Services {
namespace {

using platform::registry::HKEY_CURRENT_USER;
using platform::registry::HKEY_LOCAL_MACHINE;

// Returns a shared pointer because one key often serves many members: m_key7 is behind Cradled,
// both camera members, both Wi-Fi members and both Bluetooth members. Sharing goes by pointer, not
// by path, so m_key23, m_key24 and m_key25 are three separate objects for the same "Update" key.
// The root matters as much as the path: m_key27 and m_key28 differ only in being under the current
// user and the local machine, as do m_key5 and m_key6, so swapping roots would silently bind a
// member to a different key.
std::shared_ptr<RegistryKey> MakeKey(RegistryKey::RootKey root, const char16_t *path)
{
    // The path is relative to the root, so it is written without a leading backslash. make_shared
    // either yields an object or throws, so the members never receive a null key from here.
    // Nothing at this point tests whether the key exists in the registry, and a mistyped path
    // would not be reported by this helper.
    return std::make_shared<RegistryKey>(root, Bstrlib::BString(path));
}

} // namespace

// One value to a line, in the order of the header.
// clang-format off
MachineStatus::MachineStatus()
    :
      m_key1(MakeKey(HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0")),
      m_key2(MakeKey(HKEY_CURRENT_USER, u"ControlPanel\\Volume")),
      m_key3(MakeKey(HKEY_CURRENT_USER, u"ControlPanel\\Profiles")),
      m_key4(MakeKey(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation")),
      m_key5(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Phone")),
      m_key6(MakeKey(HKEY_LOCAL_MACHINE, u"System\\State\\Phone")),
      m_key7(MakeKey(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware")),
      m_key8(MakeKey(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\State")),
      m_key9(MakeKey(HKEY_LOCAL_MACHINE, u"System\\State\\Battery")),
      m_key10(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread")),
      m_key11(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Messages\\SMS\\Unread")),
      m_key12(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Messages\\MMS\\Unread")),
      m_key13(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread")),
      m_key14(MakeKey(HKEY_CURRENT_USER, u"Software\\Microsoft\\Shell")),
      m_key15(MakeKey(HKEY_LOCAL_MACHINE, u"System\\State\\DateTime")),
      m_key16(MakeKey(HKEY_LOCAL_MACHINE, u"nls\\Overrides")),
      m_key17(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\0")),
      m_key18(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\1")),
      m_key19(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\2")),
      m_key20(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Appointments\\Event")),
      m_key21(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Appointments\\Current")),
      m_key22(MakeKey(HKEY_CURRENT_USER, u"System\\State\\Appointments\\Next")),
      m_key23(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qxv\\Trelin\\Update")),
      m_key24(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qxv\\Trelin\\Update")),
      m_key25(MakeKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Qxv\\Trelin\\Update")),
      m_key26(MakeKey(HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync")),
      m_key27(MakeKey(HKEY_CURRENT_USER, u"Software\\Qxv\\Trelin")),
      m_key28(MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin")),
      m_key29(MakeKey(HKEY_CURRENT_USER, u"ControlPanel\\QXVSTK")),
      m_key30(MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Varn")),
      m_key31(MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin")),
      m_key32(MakeKey(HKEY_LOCAL_MACHINE, u"System\\StorageManager\\Profiles\\moviNAND")),
      m_key33(MakeKey(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Keypad")),
      m_key34(MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin\\Caldris")),
      m_key35(MakeKey(HKEY_LOCAL_MACHINE, u"Software\\Trelin\\EmulatedDevice")),
      SystemVolume(m_key2, Bstrlib::BString(u"Volume"), &VolumePercentFromRaw, &VolumePercentToRaw, &SetSystemVolume),
      RingVolume(m_key2, Bstrlib::BString(u"Ringer"), &RingVolumeFromRaw, &VolumePercentToRaw, &SetRingVolume),
      ScreenVolume(m_key2, Bstrlib::BString(u"Screen"), &VolumeLevelFromRaw, &VolumeLevelToRaw, nullptr),
      KeyboardVolume(m_key2, Bstrlib::BString(u"Key"), &VolumeLevelFromRaw, &VolumeLevelToRaw, nullptr),
      EventSoundsOn(m_key2, Bstrlib::BString(u"Mute"), &EventSoundsFromMute, &EventSoundsToMute, &SetNotificationSounds),
      RingMode(m_key1, Bstrlib::BString(u"Script"), &RingModeFromScript, &RingModeToScript, &SetRingModeSoundType, Bstrlib::BString()),
      CurrentRingtonePath(m_key1, Bstrlib::BString(u"Sound"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      ActiveProfile(m_key3, Bstrlib::BString(u"ActiveProfile"), &ProfileFromName, &ProfileToName, &ApplyProfileSoundType, Bstrlib::BString()),
      DisplayRotation(m_key4, Bstrlib::BString(u"Angle"), &RawDword, &ReplaceRawDword, nullptr),
      MissedCalls(m_key5, Bstrlib::BString(u"Missed Call Count"), &RawDword, &ReplaceRawDword, nullptr),
      MobileOperator(m_key6, Bstrlib::BString(u"Current Operator Name"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      SignalStrength(m_key6, Bstrlib::BString(u"Signal Strength Raw"), &RawDword, &ReplaceRawDword, nullptr),
      PhoneRadioOn(m_key6, Bstrlib::BString(u"Status"), &PhoneRadioOnFromStatus, nullptr, &SetPhoneRadio),
      IncomingCallRequest(m_key6, Bstrlib::BString(u"Status"), &Bit16FromRaw, nullptr, nullptr),
      OutgoingCallRequest(m_key6, Bstrlib::BString(u"Status"), &Bit17FromRaw, nullptr, nullptr),
      AvailableNetwork(m_key6, Bstrlib::BString(u"Cellular System Available"), &NetworkTypeFromRaw, nullptr, nullptr),
      ConnectedNetwork(m_key6, Bstrlib::BString(u"Cellular System Available"), &NetworkTypeFromRaw, nullptr, nullptr),
      DataRadioOn(m_key6, Bstrlib::BString(u"DataServicesDisabled"), &NonZeroFromRaw, nullptr, &TurnDataRadioOff),
      Cradled(m_key7, Bstrlib::BString(u"Cradled"), &NonZeroFromRaw, nullptr, nullptr),
      CameraPresent(m_key7, Bstrlib::BString(u"Camera"), &NonZeroFromRaw, nullptr, nullptr),
      CameraActive(m_key7, Bstrlib::BString(u"CameraEnabled"), &NonZeroFromRaw, nullptr, nullptr),
      WifiOn(m_key7, Bstrlib::BString(u"WiFi"), &Bit1FromRaw, nullptr, &SetWifiPower),
      WifiConnected(m_key7, Bstrlib::BString(u"WiFi"), &Bit4FromRaw, nullptr, nullptr),
      BluetoothPresent(m_key7, Bstrlib::BString(u"Bluetooth"), &BluetoothPresentFromRaw, nullptr, nullptr),
      BluetoothStatus(m_key7, Bstrlib::BString(u"Bluetooth"), &BluetoothStatusFromRaw, nullptr, &SetBluetoothMode),
      FlightModeOff(m_key8, Bstrlib::BString(u"Wireless"), &FlightModeOffFromPlatform, nullptr, &SetFlightModeOff),
      BatteryLife(m_key9, Bstrlib::BString(u"Main"), &HighWordFromRaw, nullptr, nullptr),
      BatteryCharging(m_key9, Bstrlib::BString(u"Main"), &Bit1FromRaw, nullptr, nullptr),
      EmailUnread(m_key10, Bstrlib::BString(u"Count"), &RawDword, &ReplaceRawDword, nullptr),
      SMSUnread(m_key11, Bstrlib::BString(u"Count"), &RawDword, &ReplaceRawDword, nullptr),
      MMSUnread(m_key12, Bstrlib::BString(u"Count"), &RawDword, &ReplaceRawDword, nullptr),
      VoicemailUnread(m_key13, Bstrlib::BString(u"Count"), &RawDword, &ReplaceRawDword, nullptr),
      KeyboardPresent(m_key14, Bstrlib::BString(u"HasKeyboard"), &NonZeroFromRaw, nullptr, nullptr),
      CurrentTime(m_key15, Bstrlib::BString(u"Time"), &CurrentLocalTime, nullptr, nullptr),
      TimeZone(m_key15, Bstrlib::BString(u"Timezone Bias"), &RawDword, &ReplaceRawDword, nullptr),
      TwentyFourHourTime(m_key16, Bstrlib::BString(u"ITime"), &RawDword, &ReplaceRawDword, nullptr),
      AlarmOn_0(m_key17, Bstrlib::BString(u"AlarmFlags"), &AlarmOnFromFlags, nullptr, nullptr),
      AlarmOn_1(m_key18, Bstrlib::BString(u"AlarmFlags"), &AlarmOnFromFlags, nullptr, nullptr),
      AlarmOn_2(m_key19, Bstrlib::BString(u"AlarmFlags"), &AlarmOnFromFlags, nullptr, nullptr),
      AlarmTime_0(m_key17, Bstrlib::BString(u"AlarmTime"), &AlarmTimeFromMinutes, nullptr, nullptr),
      AlarmTime_1(m_key18, Bstrlib::BString(u"AlarmTime"), &AlarmTimeFromMinutes, nullptr, nullptr),
      AlarmTime_2(m_key19, Bstrlib::BString(u"AlarmTime"), &AlarmTimeFromMinutes, nullptr, nullptr),
      AlarmDays_0(m_key17, Bstrlib::BString(u"AlarmDays"), &FirstByteFromBinary, nullptr, nullptr),
      AlarmDays_1(m_key18, Bstrlib::BString(u"AlarmDays"), &FirstByteFromBinary, nullptr, nullptr),
      AlarmDays_2(m_key19, Bstrlib::BString(u"AlarmDays"), &FirstByteFromBinary, nullptr, nullptr),
      AllDayAppointmentSubject(m_key20, Bstrlib::BString(u"Subject"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      AllDayAppointmentLocation(m_key20, Bstrlib::BString(u"Location"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      AllDayAppointmentBusyStatus(m_key20, Bstrlib::BString(u"Busy Status"), &BusyStatusFromRaw, nullptr, nullptr),
      CurrentAppointmentSubject(m_key21, Bstrlib::BString(u"Subject"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      CurrentAppointmentLocation(m_key21, Bstrlib::BString(u"Location"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      CurrentAppointmentStartTime(m_key21, Bstrlib::BString(u"Start Time"), &LocalTimeFromFileTime, nullptr, nullptr),
      CurrentAppointmentEndTime(m_key21, Bstrlib::BString(u"End Time"), &LocalTimeFromFileTime, nullptr, nullptr),
      CurrentAppointmentBusyStatus(m_key21, Bstrlib::BString(u"Busy Status"), &BusyStatusFromRaw, nullptr, nullptr),
      NextAppointmentSubject(m_key22, Bstrlib::BString(u"Subject"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      NextAppointmentLocation(m_key22, Bstrlib::BString(u"Location"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      NextAppointmentStartTime(m_key22, Bstrlib::BString(u"Start Time"), &LocalTimeFromFileTime, nullptr, nullptr),
      NextAppointmentEndTime(m_key22, Bstrlib::BString(u"End Time"), &LocalTimeFromFileTime, nullptr, nullptr),
      VersionNumber(m_key31, Bstrlib::BString(u"Version"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      UpdateState(m_key23, Bstrlib::BString(u"UpdateState"), &RawDword, &ReplaceRawDword, nullptr),
      DoNotShowInstallDialogOnLoad(m_key24, Bstrlib::BString(u"NoInstallDlgOnLoad"), &RawDword, &ReplaceRawDword, nullptr),
      DoNotShowDownloadDialogOnLoad(m_key25, Bstrlib::BString(u"NoDownloadDlgOnLoad"), &RawDword, &ReplaceRawDword, nullptr),
      Synchronizing(m_key26, Bstrlib::BString(u"Synchronizing"), &NonZeroFromRaw, nullptr, &SetSynchronizing),
      HomeBackgroundPath(m_key27, Bstrlib::BString(u"HomeBackgroundPath"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      CachedBackgroundPath(m_key27, Bstrlib::BString(u"CachedBackgroundPath"), &RawString, &ReplaceRawString, nullptr, Bstrlib::BString()),
      PushMailOn(m_key27, Bstrlib::BString(u"PushMailOn"), &NonZeroFromRaw, &BoolToRaw, &SetPushMail),
      SyncConfigured(m_key27, Bstrlib::BString(u"ActiveSyncConfigured"), &NonZeroFromRaw, nullptr, nullptr),
      HomeLSKText(m_key28, Bstrlib::BString(u"HomeLSKText"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HomeLSKPath(m_key28, Bstrlib::BString(u"HomeLSKPath"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HomeLSKArguments(m_key28, Bstrlib::BString(u"HomeLSKArguments"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HomeRSKText(m_key28, Bstrlib::BString(u"HomeRSKText"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HomeRSKPath(m_key28, Bstrlib::BString(u"HomeRSKPath"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HomeRSKArguments(m_key28, Bstrlib::BString(u"HomeRSKArguments"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      Locale(m_key27, Bstrlib::BString(u"Locale"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      DoNotShowWireless(m_key27, Bstrlib::BString(u"DoNotShowWireless"), &NonZeroFromRaw, nullptr, nullptr),
      FadeColor(m_key27, Bstrlib::BString(u"FadeColor"), &ColorFromRaw, &ColorToRaw, nullptr, 255u),
      UlmoHomeZone(m_key30, Bstrlib::BString(u"Type"), &RawDword, &ReplaceRawDword, nullptr),
      UlmoHomeZoneString(m_key30, Bstrlib::BString(u"Tag"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      TesmarAndKrelHomeZone(m_key29, Bstrlib::BString(u"Enable_IdleModePlugIn"), &RawDword, &ReplaceRawDword, nullptr),
      TesmarAndKrelHomeZoneString(m_key29, Bstrlib::BString(u"IdleModeText"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      MoviNandFolder(m_key32, Bstrlib::BString(u"Folder"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      IsSlideOut(m_key33, Bstrlib::BString(u"IsSlideOut"), &RawDword, &ReplaceRawDword, nullptr),
      CaldrisBrowser(m_key34, Bstrlib::BString(u"Browser"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      CaldrisUrlPath(m_key34, Bstrlib::BString(u"UrlPath"), &RawString, nullptr, nullptr, Bstrlib::BString()),
      HideInternetBannerUrl(m_key27, Bstrlib::BString(u"HideInternetBannerUrl"), &NonZeroFromRaw, nullptr, nullptr),
      Roaming(m_key6, Bstrlib::BString(u"Status"), &RoamingFromStatus, nullptr, nullptr),
      SimIdentity(m_key35, Bstrlib::BString(u"IMSI"), &RawString, nullptr, nullptr, Bstrlib::BString())
{
}
// clang-format on

MachineStatus::~MachineStatus() = default;

} // namespace Trelin::Services
