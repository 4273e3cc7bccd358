// Script class "AmbrelDownloadsWrapper": the operator's downloads library.
#include "foundation/SwigBinding.h"
#include "operators/ambrel/AmbrelDownloadsWrapper.h"
#include "swig/CountedValue.h"
#include "swig/ServiceBindings.h"
#include "swig/ambrel/ambrelluabindings.h"

#include <new>

namespace Trelin::swig {

// Called from OpenAmbrelModule so that the linker keeps this file; the class itself is registered
// by s_wrapper during static initialisation, before any module is opened.
void LinkAmbrelDownloadsWrapperBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Operators::Ambrel::AmbrelCategoryCollection;
using Trelin::Operators::Ambrel::AmbrelDownloadsWrapper;

int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *wrapper = new (std::nothrow) AmbrelDownloadsWrapper();
        // The final true makes the script's value the owner, which pairs with DeleteObject as the
        // class's destructor: the wrapper is a plain object without a reference count, unlike the
        // collection it returns.
        PushObject(L, wrapper, Type<AmbrelDownloadsWrapper>::descriptor, true);
        return 1;
    });
}

// A new collection; the script's value holds its only reference.
int GetCategories(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<AmbrelDownloadsWrapper>(L);
        // The collection's script class is the SimpleCollectionAmbrelCategory registered with the
        // categories. Its destructor, ReleaseCounted, gives back the reference adopted here, so
        // adding another one would keep the collection alive after the script has dropped it.
        PushAdopted(L, AdoptReference<AmbrelCategoryCollection>([&] { return self->GetCategories(); }));
        return 1;
    });
}

// GetCategories has a hand-written wrapper because its result carries a reference to pass on,
// while the other calls use the general wrappers.
const ClassBinding<AmbrelDownloadsWrapper> s_wrapper(AmbrelModule(), {
    .name = "AmbrelDownloadsWrapper",
    .pretty = "Trelin::Operators::Ambrel::AmbrelDownloadsWrapper *",
    .constructor = &New,
    .destructor = DeleteObject<AmbrelDownloadsWrapper>,
    .methods = {
        {"NewContentAvailable", Method<&AmbrelDownloadsWrapper::NewContentAvailable>},
        {"UpdateNow", Method<&AmbrelDownloadsWrapper::UpdateNow>},
        {"LaunchCategory", Method<&AmbrelDownloadsWrapper::LaunchCategory>},
        {"LaunchSettings", Method<&AmbrelDownloadsWrapper::LaunchSettings>},
        {"LaunchAbout", Method<&AmbrelDownloadsWrapper::LaunchAbout>},
        {"GetCategoryCount", Integer16<&AmbrelDownloadsWrapper::GetCategoryCount>},
        {"GetCategories", &GetCategories},
        {"GetNextThumbnail", Method<&AmbrelDownloadsWrapper::GetNextThumbnail>},
        {"SetNextThumbnail", Method<&AmbrelDownloadsWrapper::SetNextThumbnail>},
        {"LaunchCurrentThumbnail", Method<&AmbrelDownloadsWrapper::LaunchCurrentThumbnail>},
    },
});

} // namespace

} // namespace Trelin::swig
