/*
 * Holds the single Module object of "ambrel_svc" and registers the parts that need no object:
 * constants, empty classes and two free functions. Static objects here and in the module's other
 * binding files add their entries to AmbrelModule() before main code runs. OpenAmbrelModule later
 * puts the collected entries into one Lua state, so a registration made after that call comes too
 * late for that state.
 */
#include "swig/ambrel/ambrelluabindings.h"

#include "foundation/SwigBinding.h"
#include "operators/ambrel/Ambrel.h"
#include "operators/ambrel/AmbrelLocation.h"
#include "operators/ambrel/AmbrelPhotos.h"
#include "operators/ambrel/ClockTypes.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &AmbrelModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("ambrel_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using namespace Trelin::Operators::Ambrel;

const CommonServiceClasses s_common(AmbrelModule());

// The enumerations' and the static services' own classes carry no members.
const ClassBinding<ClockTypes> s_clockTypes(AmbrelModule(), {
    .name = "ClockTypes", .pretty = "Trelin::Operators::Ambrel::ClockTypes *"});
const ClassBinding<AmbrelLocation> s_location(AmbrelModule(), {
    .name = "AmbrelLocation", .pretty = "Trelin::Operators::Ambrel::AmbrelLocation *"});
const ClassBinding<Ambrel> s_ambrel(AmbrelModule(), {
    .name = "Ambrel", .pretty = "Trelin::Operators::Ambrel::Ambrel *"});
const ClassBinding<AmbrelPhotos> s_photos(AmbrelModule(), {
    .name = "AmbrelPhotos", .pretty = "Trelin::Operators::Ambrel::AmbrelPhotos *"});

// Scripts see these as plain numbers under flat names, class and constant joined by an underscore;
// the AmbrelLocation ones are of the kind Ambrel_NavigateTo takes first.
const ConstantBinding s_constants(AmbrelModule(), {
    {"ClockTypes_Analog", ClockTypes::Analog},
    {"ClockTypes_Digital", ClockTypes::Digital},
    {"ClockTypes_None", ClockTypes::None},
    {"AmbrelLocation_CallPlan", AmbrelLocation::CallPlan},
    {"AmbrelLocation_DeviceStatus", AmbrelLocation::DeviceStatus},
    {"AmbrelLocation_HomeTab", AmbrelLocation::HomeTab},
    {"AmbrelLocation_MyDocuments", AmbrelLocation::MyDocuments},
});

// (location) or (location, text): the text is taken and not used.
int NavigateTo(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int count = lua_gettop(L);
        // lua_type looks at the actual type and does no conversion, so the string "3" is refused
        // as a location. An explicit nil as second argument is refused too: lua_gettop counts it,
        // giving 2, and its type is not a string.
        const bool matches = (count == 1 || count == 2) && lua_type(L, 1) == LUA_TNUMBER &&
                             (count == 1 || lua_type(L, 2) == LUA_TSTRING);
        if (!matches)
            RaiseNoMatch(L, "Ambrel_NavigateTo");
        const int location = ValueConvert<int>::Get(L, 1);
        // With one argument the second is not read at all; an empty string stands in for it.
        Ambrel::NavigateTo(location, count == 2 ? ValueConvert<Bstrlib::BString>::Get(L, 2) : Bstrlib::BString());
        return 0;
    });
}

int GetUploadStatus(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The text is at index 1, not 2, because this is a free function and no self comes before
        // it.
        PushInteger16(L, AmbrelPhotos::GetStatus(ValueConvert<Bstrlib::BString>::Get(L, 1)));
        return 1;
    });
}

const FunctionBinding s_navigate(AmbrelModule(), "Ambrel_NavigateTo", &NavigateTo);
const FunctionBinding s_uploadStatus(AmbrelModule(), "AmbrelPhotos_GetStatus", &GetUploadStatus);

} // namespace

int OpenAmbrelModule(lua_State *state)
{
    // These calls do nothing when run, so their order is free. They are here to make the linker
    // keep the three files, whose entries are already in the module when Open runs.
    LinkAmbrelCategoryBinding();
    LinkAmbrelDownloadsWrapperBinding();
    LinkAmbrelStatusBinding();
    AmbrelModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
