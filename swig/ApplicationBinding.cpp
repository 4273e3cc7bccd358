// Script classes "Application" and "Softkey", and the function Application_Instance:
// what page scripts reach of the application.
#include "foundation/LuaStateRecord.h"
#include "foundation/SwigBinding.h"
#include "shell/Application.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/Softkey.h"
#include "swig/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Application;
using Trelin::Softkey;

// The value the context refers to; nil when it is empty or lives in another state.
int GetContext(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const lodrin::LuaObjectRef &context = SelfArg<Softkey>(L)->GetContext();
        lua_State *home = context.GetState();
        const lodrin::LuaStateRecord *record = lodrin::GetLuaStateRecord(L);
        // A coroutine has its own lua_State, so comparing the context's state with L directly
        // would turn away calls made from one. The state in the record is compared instead, and L
        // stands in when there is no record.
        const lua_State *main = record && record->state ? record->state : L;
        if (!home || home != main) {
            lua_pushnil(L);
            return 1;
        }
        context.PushValue();
        // PushValue put the value on the context's own stack. When a coroutine asks, it must be
        // moved to the caller's stack, where the one returned result is expected.
        if (home != L)
            lua_xmove(home, L, 1);
        return 1;
    });
}

// The strings are the names that scripts use, so changing one, "RestoreSoftkeySate" included,
// breaks the scripts that call it. There is no constructor entry: scripts obtain the object
// through Application_Instance. An attribute lists its getter and then its setter, and the null
// setters make both of these read-only.
const ClassBinding<Application> s_application(Trelin::swig::CoreModule(), {
    .name = "Application",
    .pretty = "Trelin::Application *",
    .methods = {
        {"GetDialogManager", Method<&Application::GetDialogManager>},
        {"GetNavigation", Method<&Application::GetNavigation>},
        {"SaveSoftkeyState", Method<&Application::SaveSoftkeyState>},
        {"RestoreSoftkeySate", Method<&Application::RestoreSoftkeySate>},
        {"SetLeftSoftkey", Method<&Application::SetLeftSoftkey>},
        {"SetRightSoftkey", Method<&Application::SetRightSoftkey>},
        {"AllowInputProcessing", Method<&Application::AllowInputProcessing>},
    },
    .attributes = {
        {"DialogManager", Method<&Application::GetDialogManager>, nullptr},
        {"Navigation", Method<&Application::GetNavigation>, nullptr},
    },
    .scriptType = &Application::s_pvSwigType,
});

// Scripts can create a softkey empty, with a label and function, or with a context as well. Both
// context getters use the local GetContext and not the member of that name, so that a script
// receives the value itself after the state check. "connect" has no getter: it can be assigned but
// not read.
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
        {"SetCallbackFunction", Method<&Softkey::SetCallbackFunction>},
    },
    .attributes = {
        {"text", Method<&Softkey::GetText>, Method<&Softkey::SetText>},
        {"context", &GetContext, Method<&Softkey::SetContext>},
        {"connect", nullptr, Method<&Softkey::SetCallbackFunction>},
    },
    .scriptType = &Softkey::s_pvSwigType,
});

Application *Instance() { return Application::Instance(); }

// Registered in the same module as the classes. Like them it is a namespace-scope object, so it
// needs no explicit call to be set up.
const FunctionBinding s_instance(Trelin::swig::CoreModule(), "Application_Instance", Function<&Instance>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkApplicationBinding() {}
