#pragma once
// Sound values between their registry forms and what scripts see: volume
// percentages, volume levels, the event-sounds switch, ring modes and
// profiles; and the setters that act on the platform's volume and sound
// settings. Stateless; they run on whichever thread gets or sets the value.
#include <cstdint>

#include "foundation/BString.h"
#include "services/machine_status/Profile.h"
#include "services/machine_status/RingModeType.h"
#include "services/machine_status/VolumeLevel.h"

namespace Trelin::Services {

std::uint32_t VolumePercentFromRaw(const std::uint32_t &raw);
std::uint32_t VolumePercentToRaw(const std::uint32_t &current, const std::uint32_t &percent);
void SetSystemVolume(const std::uint32_t &percent);
std::uint32_t RingVolumeFromRaw(const std::uint32_t &raw);
void SetRingVolume(const std::uint32_t &percent);

VolumeLevel::Value VolumeLevelFromRaw(const std::uint32_t &raw);
std::uint32_t VolumeLevelToRaw(const std::uint32_t &current, const VolumeLevel::Value &level);

bool EventSoundsFromMute(const std::uint32_t &raw);
std::uint32_t EventSoundsToMute(const std::uint32_t &current, const bool &on);
void SetNotificationSounds(const bool &on);

RingModeType::Value RingModeFromScript(const Bstrlib::BString &script);
Bstrlib::BString RingModeToScript(const Bstrlib::BString &current, const RingModeType::Value &mode);
void SetRingModeSoundType(const RingModeType::Value &mode);

Profile::Value ProfileFromName(const Bstrlib::BString &name);
Bstrlib::BString ProfileToName(const Bstrlib::BString &current, const Profile::Value &profile);
void ApplyProfileSoundType(const Profile::Value &profile);

} // namespace Trelin::Services
