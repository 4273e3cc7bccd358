// Script class "Navigation": moving between pages, the history, and the chrome
// state page scripts watch.
#include "foundation/SwigBinding.h"
#include "shell/IBinarySerializable.h"
#include "shell/Navigation.h"
#include "shell/PageGroup.h"
#include "shell/Request.h"
#include "swig/core/LiveObjects.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Navigation;

// Guards the three forms of Navigate, which are free functions taking the object as a pointer and
// so may be given null. The other members are bound directly through Method and do not pass
// through here.
Navigation &Self(Navigation *navigation)
{
    // Must come before the dereference below, which would be undefined behaviour on null. The
    // message names Navigate because its three forms are the callers.
    if (!navigation)
        throw std::runtime_error("Navigation::Navigate was called on nothing");
    return *navigation;
}

// One function per argument count lets the overload list tell the script's calls apart. Arguments
// left out are not filled in here; what they mean is left to Navigation::Navigate.
bool Navigate1(Navigation *navigation, const lodrin::URL &url) { return Self(navigation).Navigate(url); }
bool Navigate2(Navigation *navigation, const lodrin::URL &url, bool push) { return Self(navigation).Navigate(url, push); }
// The arguments are positional, so a script that wants to give fade must give push as well.
bool Navigate3(Navigation *navigation, const lodrin::URL &url, bool push, bool fade)
{
    return Self(navigation).Navigate(url, push, fade);
}

// Objects that travel between pages inside a URL parameter; no class of this
// module derives from it, so its values are opaque.
const TypeDeclaration<Trelin::IBinarySerializable> s_serializable(Trelin::swig::CoreModule(), "IBinarySerializable *");

// Bound with Function and not Method because it is called without a Navigation object. Scripts
// therefore find it as a module function with the class name as prefix, outside the class table
// below.
const FunctionBinding s_serialize(Trelin::swig::CoreModule(), "Navigation_SerializeToURLParameter",
                                  Function<&Navigation::SerializeToURLParameter>);
// The counterpart of the function above, bound the same way; the two need to agree on the text
// format of the parameter.
const FunctionBinding s_deserialize(Trelin::swig::CoreModule(), "Navigation_DeserializeFromURLParameter",
                                    Function<&Navigation::DeserializeFromURLParameter>);

// Scripts can neither create nor delete a Navigation, as no constructor or destructor is given. In
// Navigate the object itself counts as an argument: Navigate(url, true) called on a navigation
// arrives as three values and fits Navigate2. A Request pointer pushed from here uses the
// conversion in LiveObjects.h, which turns null into nil and otherwise pushes through the
// request's liveness record, so that include must stay. Title, tab and titlebar state can be
// written by method or attribute through the same setter, while the events have getters only, so a
// script cannot replace the event object.
const ClassBinding<Navigation> s_navigation(Trelin::swig::CoreModule(), {
    .name = "Navigation",
    .pretty = "Trelin::Navigation *",
    .methods = {
        {"GetCurrentRequest", Method<&Navigation::GetCurrentRequest>},
        {"GetTopLevelPageGroup", Method<&Navigation::GetTopLevelPageGroup>},
        {"GetTitle", Method<&Navigation::GetTitle>},
        {"SetTitle", Method<&Navigation::SetTitle>},
        {"GetTabVisibility", Method<&Navigation::GetTabVisibility>},
        {"SetTabVisibility", Method<&Navigation::SetTabVisibility>},
        {"GetTabTrayOpacity", Method<&Navigation::GetTabTrayOpacity>},
        {"SetTabTrayOpacity", Method<&Navigation::SetTabTrayOpacity>},
        {"GetTitlebarVisibility", Method<&Navigation::GetTitlebarVisibility>},
        {"SetTitlebarVisibility", Method<&Navigation::SetTitlebarVisibility>},
        {"Navigate", Overloads<"Navigation_Navigate", Over<&Navigate1>, Over<&Navigate2>, Over<&Navigate3>>},
        {"NavigateBack", Method<&Navigation::NavigateBack>},
        {"PushOntoHistory", Method<&Navigation::PushOntoHistory>},
        {"NavigateHome", Method<&Navigation::NavigateHome>},
    },
    .attributes = {
        {"CurrentRequest", Method<&Navigation::GetCurrentRequest>, nullptr},
        {"TopLevelPageGroup", Method<&Navigation::GetTopLevelPageGroup>, nullptr},
        {"Title", Method<&Navigation::GetTitle>, Method<&Navigation::SetTitle>},
        {"TabVisibility", Method<&Navigation::GetTabVisibility>, Method<&Navigation::SetTabVisibility>},
        {"TabTrayOpacity", Method<&Navigation::GetTabTrayOpacity>, Method<&Navigation::SetTabTrayOpacity>},
        {"TitlebarVisibility", Method<&Navigation::GetTitlebarVisibility>, Method<&Navigation::SetTitlebarVisibility>},
        {"OnNavigate", Method<&Navigation::GetOnNavigate>, nullptr},
        {"OnTabVisibilityChanged", Method<&Navigation::GetOnTabVisibilityChanged>, nullptr},
        {"OnTabTrayOpacityChanged", Method<&Navigation::GetOnTabTrayOpacityChanged>, nullptr},
        {"OnTitleChanged", Method<&Navigation::GetOnTitleChanged>, nullptr},
        {"OnTitlebarVisibilityChanged", Method<&Navigation::GetOnTitlebarVisibilityChanged>, nullptr},
        {"OnNavigateHome", Method<&Navigation::GetOnNavigateHome>, nullptr},
        {"OnBackgroundAnimate", Method<&Navigation::GetOnBackgroundAnimate>, nullptr},
    },
    .scriptType = &Navigation::s_pvSwigType,
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkNavigationBinding() {}
