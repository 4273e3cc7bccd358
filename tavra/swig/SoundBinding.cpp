// Script class "Sound": plays and stops the node's open sound file; its volume
// is a property for scripts and animation.
#include "foundation/SwigBinding.h"
#include "platform/media/Snd.h"
#include "tavra/include/Asset.h"
#include "tavra/include/Sound.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::Asset;
using tavra::FixedProperty;
using tavra::Sound;
namespace media = platform::media;

bool Play(Sound &sound)
{
    media::HSOUND handle = sound.GetSoundHandle();
    return handle && media::SndPlayAsync(handle, 0) == media::S_OK;
}

bool Stop(Sound &sound)
{
    return sound.GetSoundHandle() && media::SndStop(media::SND_SCOPE_PROCESS, nullptr) == media::S_OK;
}

// Playback state is not tracked for scripts: pausing and the queries answer false.
bool NotSupported(Sound &) { return false; }

// Copies the value of another fixed property; a null sound takes no write.
int AssignVolume(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Sound *self = ObjectArg<Sound>(L, 1);
        const FixedProperty &value = Arg<const FixedProperty &>(L, 2);
        if (self)
            self->GetVolume() = value;
        return 0;
    });
}

const ClassBinding<Sound> s_sound(tavra::swig::EngineModule(), {
    .name = "Sound",
    .pretty = "tavra::Sound *",
    .constructor = Constructor<Sound>,
    .destructor = DeleteObject<Sound>,
    .methods = {
        {"Play", Function<&Play>},
        {"Stop", Function<&Stop>},
        {"Pause", Function<&NotSupported>},
        {"IsPlaying", Function<&NotSupported>},
        {"IsPaused", Function<&NotSupported>},
        {"IsStopped", Function<&NotSupported>},
    },
    .attributes = {
        {"Volume", Method<&Sound::GetVolume>, AssignVolume},
    },
    .bases = {Base<Sound, Asset>("tavra::Asset *")},
    .scriptType = &Sound::s_pvSwigType,
});

} // namespace
