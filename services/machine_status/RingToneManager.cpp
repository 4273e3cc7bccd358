#include "services/machine_status/RingToneManager.h"

#include <algorithm>
#include <vector>

#include "foundation/LogEntry.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SoundSettings.h"
#include "platform/text/Utf.h"

#include <stdexcept>
#include <string>

namespace Trelin::Services::Ringtones {

namespace snd = platform::sound;
namespace media = platform::media;

namespace {

// The file's name without its folder and extension, as the list shows it.
std::u16string FileName(std::u16string_view path)
{
    // Either slash ends the folder part, and only the last dot starts an extension:
    // "\Rings\Old.Phone.wma" gives "Old.Phone". A name whose only dot comes first, such as ".wma",
    // is kept whole rather than becoming empty.
    const std::size_t slash = path.find_last_of(u"\\/");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(u'.');
    return std::u16string(dot == std::u16string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

RingToneManager::RingToneManager(boost::intrusive_ptr<Log::IScopedLog> log)
    : m_decoder(snd::LoadCodecLibrary(u"WMA9ProDecoder.dll")), m_log(std::move(log))
{
}

RingToneManager::~RingToneManager()
{
    // An open preview may still depend on the codec, so the sound is closed before the library is
    // freed.
    StopPlayingRingtone();
    snd::FreeCodecLibrary(m_decoder);
}

boost::intrusive_ptr<RingToneCollection> RingToneManager::GetAllRingtones()
{
    auto ringtones = std::make_shared<std::vector<RingTone>>();
    std::vector<snd::SoundFileInfo> list;
    // A failed query leaves the vector empty, and the caller still gets a collection, not a null
    // pointer.
    if (snd::SndGetSoundFileList(snd::SND_EVENT_RINGTONELINE1, snd::SND_LOCATION_ALL, list) == snd::S_OK) {
        for (const snd::SoundFileInfo &info : list)
            if (info.type == snd::SND_SOUNDTYPE_FILE)
                ringtones->push_back(RingTone{Bstrlib::BString(info.displayName), Bstrlib::BString(info.path)});
    }
    return boost::intrusive_ptr<RingToneCollection>(new RingToneCollection(std::move(ringtones)));
}

RingTone RingToneManager::GetCurrentRingtone()
{
    Trace(u"Ringtones: GetCurrentRingtone\n");
    snd::SoundFileInfo info;
    if (snd::SndGetSound(snd::SND_EVENT_RINGTONELINE1, &info) != snd::S_OK)
        return RingTone();
    return RingTone{Bstrlib::BString(info.displayName), Bstrlib::BString(info.path)};
}

bool RingToneManager::SetCurrentRingtone(const RingTone &ringtone)
{
    Trace(u"Ringtones: SetCurrentRingtone\n");
    const std::u16string_view path = ringtone.FilePath.view();
    // The longest path accepted is one unit short of the record's size, which leaves room for a
    // terminating zero.
    if (path.size() >= snd::kSoundPathUnits)
        return false;
    // Checked here as well as where it is stored, so that the page can say why.
    const platform::fs::FileRefusal refusal = snd::CheckSoundFile(path);
    if (refusal != platform::fs::FileRefusal::None)
        throw std::runtime_error("RingToneManager::SetCurrentRingtone: " + platform::text::ToUtf8(FileName(path)) +
                                 " cannot be the ring tone: " + platform::fs::Describe(refusal));
    snd::SoundFileInfo info;
    // The copy adds no terminator, so the units after the path stay as the new record was
    // initialised.
    std::copy(path.begin(), path.end(), info.path);
    info.type = snd::SND_SOUNDTYPE_FILE;
    return snd::SndSetSound(snd::SND_EVENT_RINGTONELINE1, &info, false) == snd::S_OK;
}

void RingToneManager::PlayRingtone(const RingTone &ringtone)
{
    Trace(u"Ringtones: Playing ", ringtone.FilePath, u"\n");
    // Stopping first keeps one preview at a time; overwriting m_sound would lose the handle needed
    // to close the old sound.
    if (m_sound)
        StopPlayingRingtone();
    Trace(u"Ringtones: SndOpen\n");
    media::HSOUND sound = nullptr;
    if (media::SndOpen(ringtone.FilePath, &sound) == media::S_OK && sound) {
        // Set only after a successful open, so a failed one leaves IsPreviewing false. Nothing
        // here clears it when playback runs out: IsPreviewing tells that a sound is open, not that
        // it can still be heard.
        m_sound = sound;
        Trace(u"Ringtones: SndPlayAsync\n");
        media::SndPlayAsync(m_sound, 0);
    }
    Trace(u"Ringtones: Done PlayRington\n");
}

void RingToneManager::StopPlayingRingtone()
{
    if (m_sound) {
        Trace(u"Ringtones: SndClose\n");
        media::SndClose(m_sound);
        m_sound = nullptr;
        Trace(u"Ringtones: SndStop\n");
        // The stop has process scope, which is why it is issued only when a preview was open.
        media::SndStop(media::SND_SCOPE_PROCESS, nullptr);
    }
    Trace(u"Ringtones: Done StopPlayingRingtone\n");
}

void RingToneManager::Trace(const char16_t *text)
{
    // The log is optional, and the level is checked before strings are built, so disabled tracing
    // costs little.
    if (!m_log || !m_log->IsEnabled(0))
        return;
    if (auto entry = m_log->CreateEntry(0))
        entry->GetStream() << Bstrlib::BString(text);
}

void RingToneManager::Trace(const char16_t *text, const Bstrlib::BString &argument, const char16_t *tail)
{
    if (!m_log || !m_log->IsEnabled(0))
        return;
    if (auto entry = m_log->CreateEntry(0))
        entry->GetStream() << Bstrlib::BString(text) << argument << Bstrlib::BString(tail);
}

} // namespace Trelin::Services::Ringtones
