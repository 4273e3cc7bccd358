// Script class "PlayerController": the home page's remote control of the music
// engine, its six live registry values and the transport commands; the value
// classes it hands out ("registryvalue_unsignedint", "registryvalue_unsignedstring",
// "registryvalue_unsignedint_string") and the "BOOL" results of its commands.
#include "foundation/SwigBinding.h"
#include "services/audio/PlayerController.h"
#include "swig/RegistryValueBinding.h"
#include "swig/ServiceBindings.h"
#include "swig/launcher/launcherluabindings.h"

#include <cstdint>

namespace Trelin::swig {

// The music player's controller joins the launcher's module here.
void LinkPlayerControllerBinding() {}

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Qxv::Services::Launcher::PlayerController;

// What a transport command answers: the command's 32-bit result, not a boolean.
struct BOOL {
    // Holds the number exactly as the controller method returned it, so a result such as 2 or -1
    // is not folded into true or false.
    std::int32_t value;
};

// Send is a template argument, so each command gets a free function of its own, with the
// controller as its first parameter, that Function can bind like any other.
template <int (PlayerController::*Send)()>
BOOL Transport(PlayerController &self)
{
    return BOOL{(self.*Send)()};
}

PlayerController &Instance() { return PlayerController::Instance(); }

// Member is fixed at compile time, so each attribute gets its own plain C function and needs no
// name lookup when it is read.
template <auto Member>
int MemberValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Pushes the member's address, not a copy, so the script works on the controller's own
        // registry value.
        PushResult(L, &(SelfArg<PlayerController>(L)->*Member));
        return 1;
    });
}

// Setter of the controller's attributes: any assignment ends in an error with this text. There is
// no return statement, so RaiseTop must not come back.
int Immutable(lua_State *L)
{
    lua_pushliteral(L, "This variable is immutable");
    RaiseTop(L);
}

const ClassBinding<BOOL> s_bool(LauncherModule(), {
    .name = "BOOL",
    .pretty = "BOOL *",
    .destructor = DeleteObject<BOOL>,
});

const RegistryValueClass<std::uint32_t, std::uint32_t> s_uint(LauncherModule(), "registryvalue_unsignedint",
                                                              "Trelin::Services::RegistryValue<unsigned int > *");
// The machine-status module binds the same type text under the script name "registryvalue_string";
// the two script names are not interchangeable.
const RegistryValueClass<BString, BString> s_string(LauncherModule(), "registryvalue_unsignedstring",
                                                    "Trelin::Services::RegistryValue<Trelin::string > *");
// Stored as a 32-bit number but read as a string, hence a class apart from the two above.
const RegistryValueClass<std::uint32_t, BString> s_uintString(
    LauncherModule(), "registryvalue_unsignedint_string",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::string > *");

// Has neither constructor nor destructor: scripts reach the one controller through
// PlayerController_Instance and do not delete it.
const ClassBinding<PlayerController> s_controller(LauncherModule(), {
    .name = "PlayerController",
    .pretty = "Qxv::Services::Launcher::PlayerController *",
    .methods = {
        {"Play", Function<&Transport<&PlayerController::Play>>},
        {"Pause", Function<&Transport<&PlayerController::Pause>>},
        {"PlayNextSong", Function<&Transport<&PlayerController::PlayNextSong>>},
        {"PlayPreviousSong", Function<&Transport<&PlayerController::PlayPreviousSong>>},
        {"LoadAllSongs", Method<&PlayerController::LoadAllSongs>},
        {"IsNextSong", Method<&PlayerController::IsNextSong>},
        {"IsPrevSong", Method<&PlayerController::IsPrevSong>},
        {"IsAduioEngin", Method<&PlayerController::IsAduioEngin>},
        {"LaunchAudio", Method<&PlayerController::LaunchAudio>},
    },
    .attributes = {
        {"Title", MemberValue<&PlayerController::Title>, &Immutable},
        {"ArtistName", MemberValue<&PlayerController::ArtistName>, &Immutable},
        {"RemainTime", MemberValue<&PlayerController::RemainTime>, &Immutable},
        {"Duration", MemberValue<&PlayerController::Duration>, &Immutable},
        {"PlayingIndex", MemberValue<&PlayerController::PlayingIndex>, &Immutable},
        {"Status", MemberValue<&PlayerController::Status>, &Immutable},
    },
});

const FunctionBinding s_instance(LauncherModule(), "PlayerController_Instance", Function<&Instance>);

} // namespace

} // namespace Trelin::swig
