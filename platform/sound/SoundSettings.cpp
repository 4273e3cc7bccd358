/*
 * Reads and changes the phone's sound mode and ring tone, and lists the tones to choose from. Mode
 * and tone share one registry value, so a marker there sends both reading and writing of the tone
 * to a second value. Each call reads the registry afresh; the only state held in this process is
 * the flag that makes SndGetSound fail.
 */
#include "platform/sound/SoundSettings.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include "platform/fs/CePath.h"
#include "platform/fs/FolderListing.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/sound/SoundFile.h"
#include "platform/text/Utf.h"

namespace platform::sound {
namespace {

using platform::registry::Key;
constexpr std::u16string_view kRingToneKey = u"ControlPanel\\Sounds\\RingTone0";
constexpr std::u16string_view kNone = u"*none*";
constexpr std::u16string_view kVibrate = u"*vibrate*";

std::atomic<bool> g_readsFail{false};

std::u16string Sound()
{
    return platform::registry::ReadString(Key::CurrentUser, kRingToneKey, u"Sound");
}

bool IsMarker(const std::u16string &sound)
{
    return sound == kNone || sound == kVibrate;
}

// Gives the chosen tone whether or not a marker stands in its place, so callers never mistake a
// marker for a path.
std::u16string RingFile()
{
    std::u16string sound = Sound();
    return IsMarker(sound) ? platform::registry::ReadString(Key::CurrentUser, kRingToneKey, u"SavedSound") : sound;
}

bool Copy(char16_t (&to)[kSoundPathUnits], std::u16string_view from)
{
    // One unit is kept for the terminator: 259 units fit, 260 are refused rather than cut short.
    if (from.size() >= kSoundPathUnits)
        return false;
    std::copy(from.begin(), from.end(), to);
    to[from.size()] = u'\0';
    return true;
}

bool Terminated(const char16_t (&text)[kSoundPathUnits])
{
    return std::find(std::begin(text), std::end(text), u'\0') != std::end(text);
}

// With "\Windows\Rings\Old.Phone.wav" the name is "Old.Phone": only the last extension goes. A
// leading dot is no extension, so ".wav" stays whole.
std::u16string DisplayName(std::u16string_view path)
{
    const auto slash = path.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of(u'.');
    return std::u16string(dot == std::u16string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

bool IsSoundFile(std::string_view name)
{
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    std::string ext(name.substr(dot + 1));
    // Only ASCII letters are folded, whatever the locale, so "Ring.WAV" matches "wav".
    for (char &c : ext)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "wav" || ext == "wma" || ext == "mp3" || ext == "mid";
}

} // namespace

HRESULT SndGetSound(SoundEvent event, SoundFileInfo *info)
{
    if (!info || g_readsFail.load())
        return E_FAIL;
    *info = SoundFileInfo{};
    const std::u16string sound = Sound();
    switch (event) {
    case SND_EVENT_ALL:
        info->type = sound == kNone ? SND_SOUNDTYPE_NONE : sound == kVibrate ? SND_SOUNDTYPE_VIBRATE : SND_SOUNDTYPE_ON;
        return S_OK;
    case SND_EVENT_RINGTONELINE1: {
        const std::u16string file = RingFile();
        // No stored tone is a valid answer, reported as none with an empty path.
        if (file.empty()) {
            info->type = SND_SOUNDTYPE_NONE;
            return S_OK;
        }
        if (!Copy(info->path, file) || !Copy(info->displayName, DisplayName(file)))
            return E_FAIL;
        info->type = SND_SOUNDTYPE_FILE;
        return S_OK;
    }
    }
    return E_INVALIDARG;
}

HRESULT SndSetSound(SoundEvent event, const SoundFileInfo *info, bool)
{
    // Must come before the path is read as a string below, which scans for the terminator and
    // would otherwise run past the array.
    if (!info || !Terminated(info->path) || !Terminated(info->displayName))
        return E_INVALIDARG;
    const std::u16string sound = Sound();
    switch (event) {
    case SND_EVENT_ALL: {
        const std::u16string file = RingFile();
        // Turning sounds on puts the tone itself back, so that is the value wanted unless a marker
        // is asked for.
        std::u16string_view wanted = file;
        if (info->type == SND_SOUNDTYPE_NONE)
            wanted = kNone;
        else if (info->type == SND_SOUNDTYPE_VIBRATE)
            wanted = kVibrate;
        else if (info->type != SND_SOUNDTYPE_ON)
            return E_INVALIDARG;
        // An unchanged mode writes nothing.
        if (wanted == sound)
            return S_OK;
        // The tone is saved before the marker replaces it, so a failed save leaves the setting as
        // it was. Going from vibrate to none skips this, or the marker would overwrite the saved
        // tone.
        if (!IsMarker(sound) && !platform::registry::WriteString(Key::CurrentUser, kRingToneKey, u"SavedSound", sound))
            return E_FAIL;
        return platform::registry::WriteString(Key::CurrentUser, kRingToneKey, u"Sound", wanted) ? S_OK : E_FAIL;
    }
    case SND_EVENT_RINGTONELINE1: {
        if (info->type != SND_SOUNDTYPE_FILE)
            return E_INVALIDARG;
        const std::u16string_view file = info->path;
        // A tone that could never ring (a FIFO, a link out of the root, a file far
        // too large) is not stored: the phone would hang or fail on every call.
        if (CheckSoundFile(file) != fs::FileRefusal::None)
            return E_INVALIDARG;
        // While sounds are off or on vibrate the new tone only waits in the saved value, so
        // choosing one does not turn sounds back on.
        if (IsMarker(sound))
            return platform::registry::WriteString(Key::CurrentUser, kRingToneKey, u"SavedSound", file) ? S_OK : E_FAIL;
        return platform::registry::WriteString(Key::CurrentUser, kRingToneKey, u"Sound", file) ? S_OK : E_FAIL;
    }
    }
    return E_INVALIDARG;
}

HRESULT SndGetSoundFileList(SoundEvent event, std::uint32_t, std::vector<SoundFileInfo> &list)
{
    list.clear();
    if (event != SND_EVENT_RINGTONELINE1)
        return E_INVALIDARG;
    SoundFileInfo none, vibrate;
    Copy(none.displayName, u"None");
    none.type = SND_SOUNDTYPE_NONE;
    Copy(vibrate.displayName, u"Vibrate");
    vibrate.type = SND_SOUNDTYPE_VIBRATE;
    list.push_back(none);
    list.push_back(vibrate);

    std::vector<std::string> names;
    platform::fs::FolderListing listing(platform::fs::HostPath(kRingTonesFolder));
    for (std::string name; listing.Next(name);)
        if (IsSoundFile(name))
            names.push_back(name);
    // Sorted by bytes, so the order does not depend on the folder's listing; "Zen.wav" comes
    // before "alarm.wav".
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        SoundFileInfo info;
        const std::u16string path = std::u16string(kRingTonesFolder) + u"\\" + platform::text::FromUtf8(name);
        // A path too long for the fixed array drops that file alone, not the whole list.
        if (!Copy(info.path, path) || !Copy(info.displayName, DisplayName(path)))
            continue;
        info.type = SND_SOUNDTYPE_FILE;
        list.push_back(info);
    }
    return S_OK;
}

void SetSoundReadsFail(bool fail)
{
    g_readsFail.store(fail);
}

} // namespace platform::sound
