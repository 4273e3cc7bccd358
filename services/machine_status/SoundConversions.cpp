/*
 * Translates sound settings between their stored values and the forms scripts use, and carries out
 * the side effects a new value needs. The conversions to raw values only compute, while
 * RingVolumeFromRaw and RingModeFromScript also consult live settings when reading. The setters
 * write related registry values through TemporaryDword, and the ring and profile setters meet in
 * ApplyProfileSoundType, which changes the sound type set for SND_EVENT_ALL.
 */
#include "services/machine_status/SoundConversions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "platform/registry/RegistryApi.h"
#include "platform/sound/SoundSettings.h"
#include "platform/sound/WaveOutVolume.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/machine_status/registryvalue/RegistryValue.h"

namespace Trelin::Services {
namespace {

namespace snd = platform::sound;
namespace reg = platform::registry;

// Pairs a stored ring script with the mode that scripts see.
struct RingScript {
    const char16_t *script;
    RingModeType::Value mode;
};
// Searched in both directions, by RingModeFromScript and RingModeToScript, with the first match
// winning. Each script and each mode must therefore appear once, or a mode would not read back as
// itself. RingModeType::None has no entry on purpose of the lookup: it stands for a script not
// found here.
constexpr RingScript kRingScripts[] = {
    {u"a", RingModeType::Silent},           {u"apw3r", RingModeType::Ring},
    {u"av3w3r", RingModeType::Vibrate},     {u"v3w3apw3r", RingModeType::VibrateThenRing},
    {u"av0pw3r", RingModeType::VibrateAndRing}, {u"c50apw3c150r", RingModeType::IncreasingRing},
    {u"p", RingModeType::RingOnce},
};

// The keys SetNotificationSounds switches on; switching off does not use this list but goes
// through the subkeys present.
constexpr const char16_t *kNotificationGuids[] = {
    u"ControlPanel\\Notifications\\{F55615D6-D29E-4db8-8C75-98125D1A7253}",
    u"ControlPanel\\Notifications\\{DDBD3B44-80B0-4b24-9DC4-839FEA6E559E}",
    u"ControlPanel\\Notifications\\{A877D661-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}",
};

// A temporary plain number on a temporary key of HKEY_CURRENT_USER.
class TemporaryDword {
public:
    TemporaryDword(const char16_t *path, const char16_t *name)
        : m_value(std::make_shared<RegistryKey>(reg::HKEY_CURRENT_USER, Bstrlib::BString(path)),
                  Bstrlib::BString(name), &RawDword, &ReplaceRawDword)
    {
    }
    std::uint32_t Get() { return m_value.GetValue(); }
    void Set(std::uint32_t value) { m_value.SetValue(value); }

private:
    RegistryValue<std::uint32_t> m_value;
};

std::uint32_t ClampPercent(std::uint32_t percent)
{
    return std::min<std::uint32_t>(percent, 100);
}

// Maps 0-100 onto 0-65535, truncating: 50 gives 32767 and 100 gives 65535. Larger percentages
// count as 100.
std::uint32_t ScaledVolume(std::uint32_t percent)
{
    return std::uint32_t(std::trunc(double(ClampPercent(percent)) * 0.01 * 65535.0));
}

// The saved volume's step 0-15, at least 1 for any audible percentage.
std::uint32_t SavedStep(std::uint32_t percent)
{
    const std::uint32_t p = ClampPercent(percent);
    // Truncated, so 50 gives 7 and 100 gives 15. A low value such as 6 comes to 0.9 and would be
    // cut to 0, which the next step lifts to 1.
    std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(std::trunc(double(p) * 0.15001500150015)), 15);
    if (p > 0 && n == 0)
        n = 1;
    // Repeats the step in all eight hex digits: 7 becomes 0x77777777, and 15 fills the 32 bits
    // without overflowing.
    return n * 0x11111111u;
}

void SetOptionsBit(const char16_t *path, bool on)
{
    TemporaryDword options(path, u"Options");
    // Read first so that only bit 0 changes and the other option bits survive.
    const std::uint32_t value = options.Get();
    options.Set(on ? value | 1u : value & ~1u);
}

} // namespace

// Uses the low 16 bits only. For example, 1 percent is stored as 655, which is 0.9995 percent and
// rounds back to 1; truncation would return 0.
std::uint32_t VolumePercentFromRaw(const std::uint32_t &raw)
{
    // Rounded, so that every percentage written reads back as itself.
    return std::uint32_t(std::lround(double(raw & 0xFFFFu) * 100.0 / 65535.0));
}

std::uint32_t VolumePercentToRaw(const std::uint32_t &, const std::uint32_t &percent)
{
    const std::uint32_t e = ScaledVolume(percent);
    // The low and high words carry the left and right channels, so both get the same level: 50
    // percent is 0x7FFF7FFF.
    return e | (e << 16);
}

void SetSystemVolume(const std::uint32_t &percent)
{
    const std::uint32_t e = ScaledVolume(percent);
    snd::waveOutSetVolume(0, e | (e << 16));
    TemporaryDword(u"ControlPanel\\Notifications\\ShellOverrides", u"SavedVolume").Set(SavedStep(percent));
}

std::uint32_t RingVolumeFromRaw(const std::uint32_t &raw)
{
    // Falls back to the coarse InitVol when the percentage is 0, which includes small raw values
    // that round down, such as 300. An InitVol of 3 then reads as 60.
    if (const std::uint32_t percent = VolumePercentFromRaw(raw))
        return percent;
    return TemporaryDword(u"ControlPanel\\SoundCategories\\Ring", u"InitVol").Get() * 20;
}

void SetRingVolume(const std::uint32_t &percent)
{
    const std::uint32_t p = ClampPercent(percent);
    // InitVol has steps 0 to 5 of 20 percent each. 1-19 would divide to 0 and read as silence, so
    // they become 1; 50 becomes 2, which the fallback in RingVolumeFromRaw reports as 40.
    TemporaryDword(u"ControlPanel\\SoundCategories\\Ring", u"InitVol").Set(p >= 1 && p <= 19 ? 1 : p / 20);
    TemporaryDword(u"ControlPanel\\Notifications\\ShellOverrides", u"SavedRingerVolume").Set(SavedStep(p));
    // An audible volume also brings back the normal sound type; volume 0 leaves the sound type as
    // it is.
    if (p > 0)
        ApplyProfileSoundType(Profile::Normal);
}

VolumeLevel::Value VolumeLevelFromRaw(const std::uint32_t &raw)
{
    // Bit 0 is tested first and wins, so 0x10003 is Soft. Loud needs both of its bits: 2 alone
    // reads as Mute.
    if (raw & 1u)
        return VolumeLevel::Soft;
    if ((raw & 0x10002u) == 0x10002u)
        return VolumeLevel::Loud;
    return VolumeLevel::Mute;
}

std::uint32_t VolumeLevelToRaw(const std::uint32_t &, const VolumeLevel::Value &level)
{
    // The three raw forms read back through VolumeLevelFromRaw as the same level; other levels
    // throw instead of storing something unreadable.
    switch (level) {
    case VolumeLevel::Mute:
        return 0;
    case VolumeLevel::Soft:
        return 1;
    case VolumeLevel::Loud:
        return 0x10002;
    default:
        throw std::runtime_error("Unexpected VolumeLevel value");
    }
}

// A set bit means the sounds are on, despite the "Mute" in the name.
bool EventSoundsFromMute(const std::uint32_t &raw)
{
    return (raw & 4u) != 0;
}

std::uint32_t EventSoundsToMute(const std::uint32_t &current, const bool &on)
{
    // Only the event-sounds bit is ours; the other bits belong to other settings.
    return on ? current | 4u : current & ~4u;
}

void SetNotificationSounds(const bool &on)
{
    if (on) {
        for (const char16_t *path : kNotificationGuids)
            SetOptionsBit(path, true);
        return;
    }
    reg::Key key = reg::Key::Null;
    if (reg::OpenKey(reg::HKEY_CURRENT_USER, u"ControlPanel\\Notifications", reg::KEY_READ, key) != reg::ERROR_SUCCESS)
        return;
    std::vector<std::u16string> names;
    std::u16string name;
    // Names are collected and the key closed before anything is written, so the enumeration does
    // not run over keys being changed. Names of 256 units or more are skipped.
    for (std::uint32_t index = 0; reg::EnumKey(key, index, name) == reg::ERROR_SUCCESS; ++index)
        if (name.size() < 256)
            names.push_back(name);
    reg::CloseKey(key);
    for (const std::u16string &subKey : names)
        SetOptionsBit((u"ControlPanel\\Notifications\\" + subKey).c_str(), false);
}

RingModeType::Value RingModeFromScript(const Bstrlib::BString &script)
{
    RingModeType::Value mode = RingModeType::None;
    for (const RingScript &entry : kRingScripts)
        if (script == entry.script) {
            mode = entry.mode;
            break;
        }
    // The live sound type overrides the script: "apw3r" reads as Vibrate while the type is
    // vibrate. Any other type, or a failed query, keeps the result from the table.
    snd::SoundFileInfo info;
    if (snd::SndGetSound(snd::SND_EVENT_ALL, &info) == snd::S_OK) {
        if (info.type == snd::SND_SOUNDTYPE_VIBRATE)
            mode = RingModeType::Vibrate;
        else if (info.type == snd::SND_SOUNDTYPE_NONE)
            mode = RingModeType::Silent;
    }
    return mode;
}

Bstrlib::BString RingModeToScript(const Bstrlib::BString &, const RingModeType::Value &mode)
{
    for (const RingScript &entry : kRingScripts)
        if (entry.mode == mode)
            return Bstrlib::BString(entry.script);
    throw std::runtime_error("Unexpected RingModeType value");
}

void SetRingModeSoundType(const RingModeType::Value &mode)
{
    // Refused before anything changes, so a bad mode leaves the sound type alone.
    RingModeToScript(Bstrlib::BString(), mode);
    ApplyProfileSoundType(Profile::Normal);
}

Profile::Value ProfileFromName(const Bstrlib::BString &name)
{
    if (name == u"Silent")
        return Profile::Silent;
    if (name == u"Vibrate")
        return Profile::Vibrate;
    if (name == u"Automatic")
        return Profile::Automatic;
    // "Normal" has no test of its own; it shares this answer with empty and unknown names.
    return Profile::Normal;
}

Bstrlib::BString ProfileToName(const Bstrlib::BString &, const Profile::Value &profile)
{
    switch (profile) {
    case Profile::Normal:
        return Bstrlib::BString(u"Normal");
    case Profile::Silent:
        return Bstrlib::BString(u"Silent");
    case Profile::Vibrate:
        return Bstrlib::BString(u"Vibrate");
    case Profile::Automatic:
        return Bstrlib::BString(u"Automatic");
    }
    throw std::runtime_error("Unexpected RingModeType value");
}

void ApplyProfileSoundType(const Profile::Value &profile)
{
    // Automatic names no sound type of its own, so the current one stays.
    if (profile == Profile::Automatic)
        return;
    const std::uint32_t wanted = profile == Profile::Silent    ? snd::SND_SOUNDTYPE_NONE
                                 : profile == Profile::Vibrate ? snd::SND_SOUNDTYPE_VIBRATE
                                                               : snd::SND_SOUNDTYPE_ON;
    snd::SoundFileInfo info;
    // Nothing is written when the current type cannot be read or already matches.
    if (snd::SndGetSound(snd::SND_EVENT_ALL, &info) != snd::S_OK || info.type == wanted)
        return;
    // A fresh record is used so that no path or name from the current sound is carried into the
    // new setting.
    snd::SoundFileInfo record;
    record.type = wanted;
    snd::SndSetSound(snd::SND_EVENT_ALL, &record, false);
}

} // namespace Trelin::Services
