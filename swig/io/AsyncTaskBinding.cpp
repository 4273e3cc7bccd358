// Script classes "AsyncTask", "AsyncImageLoader" and "AsyncImageFactoryLoader":
// picture work on threads of their own, told back on the UI thread through
// OnComplete (the task and 1 for success, 0 for failure).
#include "foundation/SwigBinding.h"
#include "services/io/AsyncImageFactoryLoader.h"
#include "services/io/AsyncImageLoader.h"
#include "swig/CountedValue.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/io/ioluabindings.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectF.h"

#include <new>

namespace Trelin::swig {

// Empty: OpenIoModule calls it, which keeps this file and its static bindings in the program.
void LinkAsyncTaskBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::IO::AsyncImageFactoryLoader;
using Trelin::IO::AsyncImageLoader;
using Trelin::IO::AsyncTask;

// Neither type gets a script class in this file; the declarations only give their pointers a name
// in the module.
const TypeDeclaration<tavra::Image> s_image(IoModule(), "tavra::Image *");
const TypeDeclaration<tavra::RectF> s_rect(IoModule(), "tavra::RectF *");

// The script's value holds one reference; a run in progress holds its own.
template <class Task>
int NewTask(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushCounted(L, new (std::nothrow) Task);
        return 1;
    });
}

// (path), (path, rescale) or (path, rescale, resize); the flags must be booleans.
int BeginLoadFile(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The count includes the loader itself in slot 1, so (path) arrives as 2 and (path,
        // rescale, resize) as 4.
        const int count = lua_gettop(L);
        bool flagsOk = count >= 2 && count <= 4;
        // The flags start at slot 3. With a count of 2 the loop does not run; with 4 it checks
        // slots 3 and 4 and stops at the first that is no boolean. The strict test matters because
        // Lua counts every value but nil and false as true, so a 0 passed as a flag would switch
        // it on.
        for (int i = 3; flagsOk && i <= count; ++i)
            flagsOk = lua_type(L, i) == LUA_TBOOLEAN;
        if (!flagsOk)
            RaiseNoMatch(L, "AsyncImageLoader_BeginLoadFile");
        // Slots are converted only after the count and the flags fit, so a wrong call ends in the
        // no-match error first.
        auto *self = SelfArg<AsyncImageLoader>(L);
        const Bstrlib::BString path = Arg<Bstrlib::BString>(L, 2);
        // A flag that was left out is false: for (path, true) rescale is true and resize is false.
        const bool rescale = count >= 3 && lua_toboolean(L, 3);
        const bool resize = count >= 4 && lua_toboolean(L, 4);
        lua_pushboolean(L, self->BeginLoadFile(path, rescale, resize));
        return 1;
    });
}

// Shared by the class record of AsyncTask and the base entries of both loaders, so the three texts
// cannot drift apart.
constexpr const char *kTaskPretty = "Trelin::IO::AsyncTask *";

// No constructor is bound: scripts make one of the loaders and reach these members through its
// base entry. Priority runs through the same two methods as GetPriority and SetPriority.
// OnComplete can be read, to get at the event, but an assignment to it is refused.
const ClassBinding<AsyncTask> s_task(IoModule(), {
    .name = "AsyncTask",
    .pretty = kTaskPretty,
    .destructor = &ReleaseCounted<AsyncTask>,
    .methods = {
        {"Cancel", Method<&AsyncTask::Cancel>},
        {"IsRunning", Method<&AsyncTask::IsRunning>},
        {"GetPriority", Method<&AsyncTask::GetPriority>},
        {"SetPriority", Method<&AsyncTask::SetPriority>},
    },
    .attributes = {
        {"Priority", Method<&AsyncTask::GetPriority>, Method<&AsyncTask::SetPriority>},
        {"OnComplete", DependentEvent<&AsyncTask::OnComplete>, &RefuseAssignment},
    },
});

// Image and TextureCoords are results of the loader, so both refuse assignment, while
// UseImagingFactory can be set. Each attribute shares its getter with the method of the matching
// name, so a change to one form has to be made in the other.
const ClassBinding<AsyncImageLoader> s_imageLoader(IoModule(), {
    .name = "AsyncImageLoader",
    .pretty = "Trelin::IO::AsyncImageLoader *",
    .constructor = &NewTask<AsyncImageLoader>,
    .destructor = &ReleaseCounted<AsyncImageLoader>,
    .methods = {
        {"BeginLoadFile", &BeginLoadFile},
        {"GetImage", Method<&AsyncImageLoader::GetImage>},
        {"GetTextureCoords", Method<&AsyncImageLoader::GetTextureCoords>},
        {"GetUseImagingFactory", Method<&AsyncImageLoader::GetUseImagingFactory>},
        {"SetUseImagingFactory", Method<&AsyncImageLoader::SetUseImagingFactory>},
    },
    .attributes = {
        {"Image", Method<&AsyncImageLoader::GetImage>, &RefuseAssignment},
        {"TextureCoords", Method<&AsyncImageLoader::GetTextureCoords>, &RefuseAssignment},
        {"UseImagingFactory", Method<&AsyncImageLoader::GetUseImagingFactory>,
         Method<&AsyncImageLoader::SetUseImagingFactory>},
    },
    .bases = {Base<AsyncImageLoader, AsyncTask>(kTaskPretty)},
    .scriptType = &AsyncImageLoader::s_scriptType,
});

// Cancel, IsRunning, the priority and OnComplete come from AsyncTask through the base entry. The
// script's value is counted like that of the other loader, so the destructor releases a reference
// and does not delete the object.
const ClassBinding<AsyncImageFactoryLoader> s_factoryLoader(IoModule(), {
    .name = "AsyncImageFactoryLoader",
    .pretty = "Trelin::IO::AsyncImageFactoryLoader *",
    .constructor = &NewTask<AsyncImageFactoryLoader>,
    .destructor = &ReleaseCounted<AsyncImageFactoryLoader>,
    .methods = {
        {"ResizeImage", Method<&AsyncImageFactoryLoader::ResizeImage>},
        {"GetQuality", Method<&AsyncImageFactoryLoader::GetQuality>},
        {"SetQuality", Method<&AsyncImageFactoryLoader::SetQuality>},
    },
    .attributes = {
        {"Quality", Method<&AsyncImageFactoryLoader::GetQuality>, Method<&AsyncImageFactoryLoader::SetQuality>},
    },
    .bases = {Base<AsyncImageFactoryLoader, AsyncTask>(kTaskPretty)},
    .scriptType = &AsyncImageFactoryLoader::s_scriptType,
});

} // namespace

} // namespace Trelin::swig
