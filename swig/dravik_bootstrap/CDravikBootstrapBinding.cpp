// Script class "CDravikBootstrap": the first-start bootstrap, made by a script
// from a log (or nil), with its two events as read-only attributes.
#include "foundation/IScopedLog.h"
#include "foundation/SwigBinding.h"
#include "operators/dravik/CDravikBootstrap.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/dravik_bootstrap/dravikserviceluabindings.h"

#include <boost/intrusive_ptr.hpp>

#include <new>

namespace Trelin::swig {

// Has no work to do when called: the reference from the module's opener makes the linker keep this
// file, and with it the static registrations below.
void LinkDravikBootstrapBinding() {}

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::DravikBootstrap::CDravikBootstrap;

int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // A nil log becomes a null pointer, which is allowed. Otherwise the intrusive pointer
        // takes a reference of its own, so the log stays alive during construction whatever the
        // script does.
        boost::intrusive_ptr<Trelin::Log::IScopedLog> log(OptionalObjectArg<Trelin::Log::IScopedLog>(L, 1));
        auto *bootstrap = new (std::nothrow) CDravikBootstrap(log);
        // The true gives the object to the script, which ends it through DeleteObject.
        PushObject(L, bootstrap, Type<CDravikBootstrap>::descriptor, true);
        return 1;
    });
}

// A text argument that is not a string counts as empty.
template <void (CDravikBootstrap::*Call)(const BString &)>
int WithText(lua_State *L)
{
    // The member is a template argument, so each instance is a plain Lua function that fits the
    // method table. Scripts get no result back.
    return Guard(L, [L]() -> int {
        (SelfArg<CDravikBootstrap>(L)->*Call)(ValueConvert<BString>::Get(L, 2));
        return 0;
    });
}

int IsUpdated(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // IsUpdated is static and needs no object; SelfArg is called for its check of the first
        // argument alone. The text follows as argument 2.
        SelfArg<CDravikBootstrap>(L);
        lua_pushboolean(L, CDravikBootstrap::IsUpdated(ValueConvert<BString>::Get(L, 2)));
        return 1;
    });
}

int IsOnline(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The result is dropped here too, as IsOnline is static.
        SelfArg<CDravikBootstrap>(L);
        lua_pushboolean(L, CDravikBootstrap::IsOnline());
        return 1;
    });
}

int ConnectToNetwork(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SelfArg<CDravikBootstrap>(L);
        // Pushed as a 16-bit integer, the way GetStatus is bound below.
        PushInteger16(L, CDravikBootstrap::ConnectToNetwork());
        return 1;
    });
}

// Gives the log type a descriptor in this module, so that New can accept one as an argument; it
// binds no methods.
const TypeDeclaration<Trelin::Log::IScopedLog> s_log(DravikBootstrapModule(), "Trelin::Log::IScopedLog *");

// Static functions go through the hand-written wrappers above, ordinary members through Method.
// The two events are members of the bootstrap, hence the dependent form.
const ClassBinding<CDravikBootstrap> s_bootstrap(DravikBootstrapModule(), {
    .name = "CDravikBootstrap",
    .pretty = "Trelin::Services::DravikBootstrap::CDravikBootstrap *",
    .constructor = &New,
    .destructor = DeleteObject<CDravikBootstrap>,
    .methods = {
        {"Start", &WithText<&CDravikBootstrap::Start>},
        {"Stop", Method<&CDravikBootstrap::Stop>},
        {"SetTimeout", Method<&CDravikBootstrap::SetTimeout>},
        {"IsOnline", &IsOnline},
        {"IsUpdated", &IsUpdated},
        {"ConnectToNetwork", &ConnectToNetwork},
        {"GetRedirectURL", Method<&CDravikBootstrap::GetRedirectURL>},
        {"GetStatus", Integer16<&CDravikBootstrap::GetStatus>},
        {"GetMEID", Method<&CDravikBootstrap::GetMEID>},
        {"GetMSISDN", Method<&CDravikBootstrap::GetMSISDN>},
        {"GetNAI", Method<&CDravikBootstrap::GetNAI>},
    },
    .attributes = {
        {"OnStatus", DependentEvent<&CDravikBootstrap::OnStatus>, nullptr},
        {"OnCompletion", DependentEvent<&CDravikBootstrap::OnCompletion>, nullptr},
    },
});

} // namespace

} // namespace Trelin::swig
