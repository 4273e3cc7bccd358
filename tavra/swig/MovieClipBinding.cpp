// Script class "MovieClip": playing, stopping and positioning timelines. Clips
// belong to their movie or component; scripts never create or own them.
#include "foundation/SwigBinding.h"
#include "tavra/include/MovieClip.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::MovieClip;
using tavra::SceneGraphObject;

const ClassBinding<MovieClip> s_movieClip(tavra::swig::EngineModule(), {
    .name = "MovieClip",
    .pretty = "tavra::MovieClip *",
    .constructor = nullptr,
    .destructor = nullptr,
    .methods = {
        {"Play", Method<&MovieClip::Play>},
        {"Stop", Method<&MovieClip::Stop>},
        {"PlayAll", Method<&MovieClip::PlayAll>},
        {"StopAll", Method<&MovieClip::StopAll>},
        {"SetFrameAll", Method<&MovieClip::SetFrameAll>},
        {"RequestUpdate", Method<&MovieClip::RequestUpdate>},
        {"GetCurrentFrame", Method<&MovieClip::GetCurrentFrame>},
        {"SetCurrentFrame", Method<&MovieClip::SetCurrentFrame>},
        {"GetPlaying", Method<&MovieClip::GetPlaying>},
        {"GetTotalFrames", Method<&MovieClip::GetTotalFrames>},
    },
    .attributes = {},
    .bases = {Base<MovieClip, SceneGraphObject>("tavra::SceneGraphObject *")},
    .scriptType = &MovieClip::s_pvSwigType,
});

} // namespace
