// Script class "MovieClip": playing, stopping and positioning timelines.
#include "foundation/SwigBinding.h"
#include "tavra/include/MovieClip.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::MovieClip;
using tavra::SceneGraphObject;

// Builds the script table for timelines by pairing script names with wrapped member functions.
// Frame reads and writes through the same two functions as GetCurrentFrame and SetCurrentFrame, so
// both spellings act alike, while Nodes and IsPlaying have a null setter and cannot be assigned.
// DefaultFocus exists only as an attribute, with no method spelling. GetLuaNodes is wrapped by
// Query as a method but by Method behind Nodes, so the two entries are not interchangeable. Lua
// names are case-sensitive: play and stop start in lower case, unlike PlayAll and StopAll, and
// renaming either breaks the scripts that call it.
const ClassBinding<MovieClip>
    s_movieClip(tavra::swig::EngineModule(),
                {
                    .name = "MovieClip",
                    .pretty = "tavra::MovieClip *",
                    .constructor = Constructor<MovieClip>,
                    .destructor = DeleteObject<MovieClip>,
                    .methods =
                        {
                            {"play", Method<&MovieClip::Play>},
                            {"stop", Method<&MovieClip::Stop>},
                            {"RequestUpdate", Method<&MovieClip::RequestUpdate>},
                            {"GetCurrentFrame", Method<&MovieClip::GetCurrentFrame>},
                            {"SetCurrentFrame", Method<&MovieClip::SetCurrentFrame>},
                            {"GetLuaNodes", Query<&MovieClip::GetLuaNodes>},
                            {"GetPlaying", Method<&MovieClip::GetPlaying>},
                            {"PlayAll", Method<&MovieClip::PlayAll>},
                            {"StopAll", Method<&MovieClip::StopAll>},
                            {"SetFrameAll", Method<&MovieClip::SetFrameAll>},
                        },
                    .attributes =
                        {
                            {"Frame", Method<&MovieClip::GetCurrentFrame>, Method<&MovieClip::SetCurrentFrame>},
                            {"Nodes", Method<&MovieClip::GetLuaNodes>, nullptr},
                            {"IsPlaying", Method<&MovieClip::GetPlaying>, nullptr},
                            {"DefaultFocus", Method<&MovieClip::GetDefaultFocus>, Method<&MovieClip::SetDefaultFocus>},
                        },
                    .bases = {Base<MovieClip, SceneGraphObject>("tavra::SceneGraphObject *")},
                    .scriptType = &MovieClip::s_pvSwigType,
                });

} // namespace
