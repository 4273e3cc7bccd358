// The functions Shell_NavigateTo, Shell_ComposeMessage, Shell_PickPicture and
// Shell_GetOnNavigateTo: the phone's own destinations for page scripts. Opening a
// destination answers true, or false and the reason it did not open, so that a
// page can say so:  local opened, why = Shell_NavigateTo(ShellLocation_Clock)
// Shell_CanNavigateTo(ShellLocation_Clock) tells, without opening it, whether the
// destination's program is on this phone.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"
#include "shell/Shell.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::Shell;
using Trelin::Services::ShellLocation;

int PushOutcome(lua_State *L, const Shell::Outcome &outcome)
{
    lua_pushboolean(L, outcome.opened ? 1 : 0);
    if (outcome.opened)
        return 1;
    PushResult(L, BString(std::u16string_view(outcome.failure)));
    return 2;
}

// One argument: a location. Two: a location (a number, or a text that reads as
// one) and its argument text, else a program and its command line.
int NavigateTo(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int count = lua_gettop(L);
        if (count == 1)
            return PushOutcome(L, Shell::NavigateTo(Arg<ShellLocation>(L, 1), BString()));
        if (count == 2 && lua_isnumber(L, 1))
            return PushOutcome(L, Shell::NavigateTo(Arg<ShellLocation>(L, 1), Arg<BString>(L, 2)));
        if (count == 2)
            return PushOutcome(L, Shell::NavigateTo(Arg<BString>(L, 1), Arg<BString>(L, 2)));
        RaiseNoMatch(L, "Shell_NavigateTo");
        return 0;
    });
}

// No count check: a missing text is empty.
int ComposeMessage(lua_State *L)
{
    return Guard(L, [L]() -> int {
        return PushOutcome(L, Shell::ComposeMessage(Arg<BString>(L, 1), Arg<BString>(L, 2), Arg<BString>(L, 3),
                                                    Arg<BString>(L, 4)));
    });
}

int CanNavigateTo(lua_State *L)
{
    return Guard(L, [L]() -> int {
        if (lua_gettop(L) != 1)
            RaiseNoMatch(L, "Shell_CanNavigateTo");
        lua_pushboolean(L, Shell::CanOpen(Arg<ShellLocation>(L, 1)) ? 1 : 0);
        return 1;
    });
}

int PickPicture(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int count = lua_gettop(L);
        if (count > 1)
            RaiseNoMatch(L, "Shell_PickPicture");
        PushResult(L, Shell::PickPicture(count == 1 ? Arg<BString>(L, 1) : BString()));
        return 1;
    });
}

lodrin::detail::ILuaEvent *GetOnNavigateTo()
{
    return &Shell::GetOnNavigateTo()->GetScriptFace();
}

const FunctionBinding s_navigateTo(Trelin::swig::CoreModule(), "Shell_NavigateTo", &NavigateTo);
const FunctionBinding s_canNavigate(Trelin::swig::CoreModule(), "Shell_CanNavigateTo", &CanNavigateTo);
const FunctionBinding s_compose(Trelin::swig::CoreModule(), "Shell_ComposeMessage", &ComposeMessage);
const FunctionBinding s_pick(Trelin::swig::CoreModule(), "Shell_PickPicture", &PickPicture);
const FunctionBinding s_event(Trelin::swig::CoreModule(), "Shell_GetOnNavigateTo", Function<&GetOnNavigateTo>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkShellBinding() {}
