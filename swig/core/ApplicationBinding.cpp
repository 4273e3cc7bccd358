// Script classes "Application", "Softkey", "GlideX", "Navigator", "WheelEvent" and
// "IScopedLog", and the functions Application_Instance and PhoneMakeCall: what
// page scripts reach of the application and its input services.
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "platform/phone/MakeCall.h"
#include "services/machine_status/Store.h"
#include "shell/Application.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/ScriptStates.h"
#include "shell/Softkey.h"
#include "swig/CountedValue.h"
#include "swig/OpaqueValue.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Application;
using Trelin::Softkey;
using Trelin::Services::GlideX::GlideX;
using Trelin::Services::Navigator::Navigator;
using Trelin::Services::Navigator::WheelEvent;
using Event = lodrin::detail::ILuaEvent;

// A held script function as scripts see it: opaque, only handed back.
struct LuaFunction {
    lodrin::LuaObjectRef reference;
};

// Only the type name is registered, with no class binding, so scripts find no methods on such a
// value.
const TypeDeclaration<LuaFunction> s_luaFunction(Trelin::swig::CoreModule(), "LuaFunction *");

// The value the context refers to; nil when it is empty or lives in another state.
int GetContext(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const lodrin::LuaObjectRef &context = SelfArg<Softkey>(L)->GetContext();
        lua_State *home = context.GetState();
        // L may be a coroutine, while the context remembers the state it was stored from.
        // Comparing with the record's state lets a coroutine read a context of its own Lua world;
        // comparing with L directly would give nil there. Without a record, L stands for itself.
        const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
        const lua_State *main = record && record->state ? record->state : L;
        // Values cannot cross between independent Lua states, and lua_xmove requires both sides to
        // share one global state, so a context from elsewhere is answered with nil.
        if (!home || home != main) {
            lua_pushnil(L);
            return 1;
        }
        // The value lands on the stack of its home state, which need not be the caller's. For a
        // softkey set up in the main state and read from a coroutine, it is pushed on the main
        // stack and then moved, leaving that stack as it was.
        context.PushValue();
        if (home != L)
            lua_xmove(home, L, 1);
        return 1;
    });
}

int GetCallbackFunction(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The wrapper is a temporary, so a copy of it is pushed. A script that reads the callback
        // gets this LuaFunction value and not the Lua function itself.
        Trelin::swig::PushOpaqueCopy(L, LuaFunction{SelfArg<Softkey>(L)->GetCallbackFunction()},
                                     Type<LuaFunction>::descriptor);
        return 1;
    });
}

int GetStore(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The store goes out as an opaque counted handle: this function names no script class for
        // it.
        Trelin::swig::PushOpaqueCounted(L, SelfArg<Application>(L)->GetStore());
        return 1;
    });
}

int GetScopedLog(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Application>(L);
        // The smart pointer keeps the log alive until the push is done and then drops its
        // reference, so the log lasts beyond this call only through the reference held by the
        // script value.
        const boost::intrusive_ptr<Trelin::Log::IScopedLog> log = self->GetScopedLog(Arg<Bstrlib::BString>(L, 2));
        Trelin::swig::PushOpaqueCounted(L, log.get());
        return 1;
    });
}

// The third argument is read and not used.
void ProcessKey(Application &application, int type, int key, bool, bool flag)
{
    // The key arrives as a signed int and is converted to unsigned, so -1 would become 4294967295.
    // The unnamed bool has to stay in the signature: without it, the script's third argument would
    // land in flag.
    application.ProcessKey(type, static_cast<unsigned int>(key), flag);
}

// The device keeps its input panel to itself: the request is only logged.
void ShowInputPanel(Application &application, int)
{
    application.GetLogManager().Dispatch(Bstrlib::BString(u"SIP is currently disabled in Trelin, so not displaying it."),
                                         1, Bstrlib::BString(u"Application"));
}

// ShowInputPanel opens nothing, so there is nothing to close. The function stays bound so that a
// script calling the pair does not fail on a missing method.
void HideInputPanel(Application &) {}

// The events are data members, while an attribute needs a getter function, hence these small
// accessors. They return references so that a script subscribes to the application's own event and
// not to a copy.
Event &OnVisibilityChanged(Application &a) { return a.OnVisibilityChanged; }
Event &OnBroadcastMessageChanged(Application &a) { return a.OnBroadcastMessageChanged; }
Event &OnOrientationChanged(Application &a) { return a.OnOrientationChanged; }

// Many values appear twice, as a Get method and as an attribute, and both forms run the same
// function. A null setter makes an attribute read-only: TopMost and Visibility can be assigned,
// the rest cannot. Scripts find entries by exact string, so RestoreSoftkeySate must keep its
// spelling here for pages that call it.
const ClassBinding<Application> s_application(Trelin::swig::CoreModule(), {
    .name = "Application",
    .pretty = "Trelin::Application *",
    .methods = {
        {"GetDialogManager", Method<&Application::GetDialogManager>},
        {"SaveSoftkeyState", Method<&Application::SaveSoftkeyState>},
        {"RestoreSoftkeySate", Method<&Application::RestoreSoftkeySate>},
        {"SetLeftSoftkey", Method<&Application::SetLeftSoftkey>},
        {"SetRightSoftkey", Method<&Application::SetRightSoftkey>},
        {"GetGlideX", Method<&Application::GetGlideX>},
        {"GetNavigation", Method<&Application::GetNavigation>},
        {"GetNavigator", Method<&Application::GetNavigator>},
        {"GetStore", &GetStore},
        {"GetTopMost", Method<&Application::GetTopMost>},
        {"SetTopMost", Method<&Application::SetTopMost>},
        {"GetScopedLog", &GetScopedLog},
        {"AllowInputProcessing", Method<&Application::AllowInputProcessing>},
        {"ProcessKey", Function<&ProcessKey>},
        {"ShowInputPanel", Function<&ShowInputPanel>},
        {"HideInputPanel", Function<&HideInputPanel>},
        {"GetVisibility", Method<&Application::GetVisibility>},
        {"SetVisibility", Method<&Application::SetVisibility>},
        {"GetBroadcastMessage", Method<&Application::GetBroadcastMessage>},
        {"GetOrientation", Method<&Application::GetOrientation>},
    },
    .attributes = {
        {"DialogManager", Method<&Application::GetDialogManager>, nullptr},
        {"GlideX", Method<&Application::GetGlideX>, nullptr},
        {"Navigation", Method<&Application::GetNavigation>, nullptr},
        {"Navigator", Method<&Application::GetNavigator>, nullptr},
        {"Store", &GetStore, nullptr},
        {"TopMost", Method<&Application::GetTopMost>, Method<&Application::SetTopMost>},
        {"Visibility", Method<&Application::GetVisibility>, Method<&Application::SetVisibility>},
        {"BroadcastMessage", Method<&Application::GetBroadcastMessage>, nullptr},
        {"Orientation", Method<&Application::GetOrientation>, nullptr},
        {"OnVisibilityChanged", Function<&OnVisibilityChanged>, nullptr},
        {"OnBroadcastMessageChanged", Function<&OnBroadcastMessageChanged>, nullptr},
        {"OnOrientationChanged", Function<&OnOrientationChanged>, nullptr},
    },
    .scriptType = &Application::s_pvSwigType,
});

// A script may construct a softkey from nothing, from a text and one Lua value, or from a text and
// two Lua values; Overloads picks the form from the arguments. The attribute "connect" is the
// callback under another name: assigning to it runs SetCallbackFunction, and reading it gives the
// opaque wrapper from GetCallbackFunction.
const ClassBinding<Softkey> s_softkey(Trelin::swig::CoreModule(), {
    .name = "Softkey",
    .pretty = "Trelin::Softkey *",
    .constructor = Overloads<"new_Softkey", New<Softkey>, New<Softkey, Bstrlib::BString, lodrin::LuaObjectRef>,
                             New<Softkey, Bstrlib::BString, lodrin::LuaObjectRef, lodrin::LuaObjectRef>>,
    .destructor = DeleteObject<Softkey>,
    .methods = {
        {"GetText", Method<&Softkey::GetText>},
        {"SetText", Method<&Softkey::SetText>},
        {"GetContext", &GetContext},
        {"SetContext", Method<&Softkey::SetContext>},
        {"GetCallbackFunction", &GetCallbackFunction},
        {"SetCallbackFunction", Method<&Softkey::SetCallbackFunction>},
    },
    .attributes = {
        {"text", Method<&Softkey::GetText>, Method<&Softkey::SetText>},
        {"context", &GetContext, Method<&Softkey::SetContext>},
        {"connect", &GetCallbackFunction, Method<&Softkey::SetCallbackFunction>},
    },
    .scriptType = &Softkey::s_pvSwigType,
});

// As with the application's events, each accessor returns the member itself, so a subscription
// made by a script lands on the device object.
Event &OnUp(GlideX &g) { return g.OnUp; }
Event &OnDown(GlideX &g) { return g.OnDown; }
Event &OnLeft(GlideX &g) { return g.OnLeft; }
Event &OnRight(GlideX &g) { return g.OnRight; }

// Scripts cannot construct or delete this object; they reach it through the application's
// GetGlideX method or GlideX attribute. The two enabled flags can be read and written, while the
// events can only be read.
const ClassBinding<GlideX> s_glideX(Trelin::swig::CoreModule(), {
    .name = "GlideX",
    .pretty = "Trelin::Services::GlideX::GlideX *",
    .methods = {
        {"DisableAll", Method<&GlideX::DisableAll>},
        {"GetVerticalEnabled", Method<&GlideX::GetVerticalEnabled>},
        {"SetVerticalEnabled", Method<&GlideX::SetVerticalEnabled>},
        {"GetHorizontalEnabled", Method<&GlideX::GetHorizontalEnabled>},
        {"SetHorizontalEnabled", Method<&GlideX::SetHorizontalEnabled>},
    },
    .attributes = {
        {"VerticalEnabled", Method<&GlideX::GetVerticalEnabled>, Method<&GlideX::SetVerticalEnabled>},
        {"HorizontalEnabled", Method<&GlideX::GetHorizontalEnabled>, Method<&GlideX::SetHorizontalEnabled>},
        {"OnUp", Function<&OnUp>, nullptr},
        {"OnDown", Function<&OnDown>, nullptr},
        {"OnLeft", Function<&OnLeft>, nullptr},
        {"OnRight", Function<&OnRight>, nullptr},
    },
    .scriptType = &GlideX::s_pvSwigType,
});

Event &OnSwipeUp(Navigator &n) { return n.OnSwipeUp; }
Event &OnSwipeDown(Navigator &n) { return n.OnSwipeDown; }
Event &OnSwipeLeft(Navigator &n) { return n.OnSwipeLeft; }
Event &OnSwipeRight(Navigator &n) { return n.OnSwipeRight; }
Event &OnWheel(Navigator &n) { return n.OnWheel; }
Event &OnWheelEnd(Navigator &n) { return n.OnWheelEnd; }

// The mode is bound as a setter alone, so a script can choose it but cannot ask for the current
// one. As with GlideX, the object comes from the application and has no constructor or destructor
// here.
const ClassBinding<Navigator> s_navigator(Trelin::swig::CoreModule(), {
    .name = "Navigator",
    .pretty = "Trelin::Services::Navigator::Navigator *",
    .methods = {
        {"SetMode", Method<&Navigator::SetMode>},
    },
    .attributes = {
        {"OnSwipeUp", Function<&OnSwipeUp>, nullptr},
        {"OnSwipeDown", Function<&OnSwipeDown>, nullptr},
        {"OnSwipeLeft", Function<&OnSwipeLeft>, nullptr},
        {"OnSwipeRight", Function<&OnSwipeRight>, nullptr},
        {"OnWheel", Function<&OnWheel>, nullptr},
        {"OnWheelEnd", Function<&OnWheelEnd>, nullptr},
    },
    .scriptType = &Navigator::s_pvSwigType,
});

// There is a destructor but no constructor: scripts receive these objects and do not make them,
// and one that a script value owns is deleted along with that value. The attributes read and write
// the fields directly, so an assignment changes the object that the script holds.
const ClassBinding<WheelEvent> s_wheelEvent(Trelin::swig::CoreModule(), {
    .name = "WheelEvent",
    .pretty = "Trelin::Services::Navigator::WheelEvent *",
    .destructor = DeleteObject<WheelEvent>,
    .methods = {},
    .attributes = {
        {"direction", FieldGet<&WheelEvent::direction>, FieldSet<&WheelEvent::direction>},
        {"speed", FieldGet<&WheelEvent::speed>, FieldSet<&WheelEvent::speed>},
        {"startPosition", FieldGet<&WheelEvent::startPosition>, FieldSet<&WheelEvent::startPosition>},
        {"currentPosition", FieldGet<&WheelEvent::currentPosition>, FieldSet<&WheelEvent::currentPosition>},
        {"totalMovement", FieldGet<&WheelEvent::totalMovement>, FieldSet<&WheelEvent::totalMovement>},
    },
    .scriptType = &WheelEvent::s_pvSwigType,
});

// A handle scripts keep and pass on; it has no members.
const ClassBinding<Trelin::Log::IScopedLog> s_scopedLog(Trelin::swig::CoreModule(), {
    .name = "IScopedLog",
    .pretty = "Trelin::Log::IScopedLog *",
    .destructor = &Trelin::swig::ReleaseCounted<Trelin::Log::IScopedLog>,
});

// The application the calling script's state was prepared for: the one the
// process entry made (nil in a state of none).
int Instance(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushResult(L, Trelin::ScriptStates::ApplicationOf(L));
        return 1;
    });
}

// Page scripts start here: the call takes no self object, and the application it returns leads on
// to the navigator, GlideX, the store and the dialog manager.
const FunctionBinding s_instance(Trelin::swig::CoreModule(), "Application_Instance", &Instance);

// The call's record: its size field is 28 on the phone; the platform's answer is not used.
void MakeCall(const std::u16string &number, const std::u16string *name)
{
    platform::phone::PHONEMAKECALLINFO info;
    // The size is a literal and not sizeof(info), so it stays 28 even on a build whose wider
    // pointers make the structure larger.
    info.cbSize = 28;
    info.dwFlags = platform::phone::PMCF_DEFAULT;
    info.pszDestAddress = number.c_str();
    // A missing name is passed as null, whereas an empty name still gives a valid pointer to an
    // empty string.
    info.pszCalledParty = name ? name->c_str() : nullptr;
    platform::phone::PhoneMakeCall(&info);
}

// Two separately named functions let each one's address be a template argument without a cast to
// choose between overloads.
void MakeCall1(std::u16string number) { MakeCall(number, nullptr); }
void MakeCall2(std::u16string number, std::u16string name) { MakeCall(number, &name); }

// Both forms share one script name: a call with only a number goes to MakeCall1, and a call with a
// number and a name goes to MakeCall2.
const FunctionBinding s_makeCall(Trelin::swig::CoreModule(), "PhoneMakeCall",
                                 Overloads<"PhoneMakeCall", Over<&MakeCall1>, Over<&MakeCall2>>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkApplicationBinding() {}
