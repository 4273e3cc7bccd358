// Script class "AsyncIconLoader": an icon request of the programs page, answered
// on the UI thread through OnComplete.
#include "foundation/SwigBinding.h"
#include "services/launcher/AsyncIconLoader.h"
#include "swig/CountedValue.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/launcher/launcherluabindings.h"

#include <new>

namespace Trelin::swig {

void LinkAsyncIconLoaderBinding() {}

namespace {

using namespace lodrin::swig;
using Qxv::Services::Launcher::AsyncIconLoader;

// The script's value holds the one reference: the loader goes when it is
// collected (and no request of it is still out).
int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *loader = new (std::nothrow) AsyncIconLoader;
        PushCounted(L, loader);
        return 1;
    });
}

constexpr auto kBeginLoadIcon = static_cast<bool (AsyncIconLoader::*)(const Bstrlib::BString &)>(
    &AsyncIconLoader::BeginLoadIcon);

const ClassBinding<AsyncIconLoader> s_loader(LauncherModule(), {
    .name = "AsyncIconLoader",
    .pretty = "Qxv::Services::Launcher::AsyncIconLoader *",
    .constructor = &New,
    .destructor = &ReleaseCounted<AsyncIconLoader>,
    .methods = {
        {"BeginLoadIcon", Method<kBeginLoadIcon>},
        {"GetImage", Dependent<&AsyncIconLoader::GetImage>},
        {"GetOnComplete", DependentEvent<&AsyncIconLoader::OnComplete>},
    },
    .attributes = {
        {"Image", Dependent<&AsyncIconLoader::GetImage>, &RefuseAssignment},
        {"OnComplete", DependentEvent<&AsyncIconLoader::OnComplete>, &RefuseAssignment},
    },
    .scriptType = &AsyncIconLoader::s_scriptType,
});

} // namespace

} // namespace Trelin::swig
