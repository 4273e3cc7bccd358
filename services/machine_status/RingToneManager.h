#pragma once
// The phone line's ringtones: the installed list, the current ringtone, and a
// preview that plays one ringtone at a time. Keeps the ringtone decoder loaded
// while it lives. Traces its steps to the given log (the application's
// "trelinmain") at level 0. UI thread.
#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "platform/media/Snd.h"
#include "platform/sound/CodecLibrary.h"
#include "services/machine_status/RingToneCollection.h"

namespace Trelin::Services::Ringtones {

class RingToneManager {
public:
    explicit RingToneManager(boost::intrusive_ptr<Log::IScopedLog> log = nullptr);
    // Stops the preview, then releases the decoder.
    ~RingToneManager();
    RingToneManager(const RingToneManager &) = delete;
    RingToneManager &operator=(const RingToneManager &) = delete;

    // File ringtones only; empty when the platform gives no list.
    boost::intrusive_ptr<RingToneCollection> GetAllRingtones();
    // Empty name and path when the platform cannot say.
    RingTone GetCurrentRingtone();
    // A path of 260 units or more does not fit the platform's record: the
    // current ringtone is kept and false answered. A file that could never ring
    // (platform/sound/SoundFile.h: a FIFO, a link out of the device root, a file
    // past the size bound, a missing one) is not stored either: that throws, with
    // the file's name and why. Otherwise the platform's answer.
    bool SetCurrentRingtone(const RingTone &ringtone);
    void PlayRingtone(const RingTone &ringtone);
    void StopPlayingRingtone();

    bool IsPreviewing() const { return m_sound != nullptr; }

private:
    void Trace(const char16_t *text);
    void Trace(const char16_t *text, const Bstrlib::BString &argument, const char16_t *tail);

    platform::media::HSOUND m_sound = nullptr;
    platform::sound::HMODULE m_decoder;
    boost::intrusive_ptr<Log::IScopedLog> m_log;
};

} // namespace Trelin::Services::Ringtones
