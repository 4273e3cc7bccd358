/*
 * Owns the script module for file and picture work and gives it the common service classes and the
 * constants of two enumerations. These statics attach to the module while they are constructed, as
 * do the task and file classes in their own files. OpenIoModule calls the link functions of those
 * files before it opens the module for the Lua state.
 */
#include "swig/io/ioluabindings.h"

#include "services/io/EncoderType.h"
#include "services/io/TaskPriority.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

lodrin::swig::Module &IoModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("io_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using Trelin::IO::EncoderType;
using Trelin::IO::TaskPriority;

const CommonServiceClasses s_common(IoModule());

// The enumerations' own classes carry no members; scripts use the constants.
const ClassBinding<TaskPriority> s_priority(IoModule(), {
    .name = "TaskPriority", .pretty = "Trelin::IO::TaskPriority *", .destructor = DeleteObject<TaskPriority>});
const ClassBinding<EncoderType> s_encoder(IoModule(), {
    .name = "EncoderType", .pretty = "Trelin::IO::EncoderType *", .destructor = DeleteObject<EncoderType>});

// The values are taken from the enumeration, so renumbering it needs no change here; a new
// enumerator does need a line, or scripts cannot name it.
const ConstantBinding s_priorities(IoModule(), {
    {"TaskPriority_TimeCritical", TaskPriority::TimeCritical},
    {"TaskPriority_Highest", TaskPriority::Highest},
    {"TaskPriority_AboveNormal", TaskPriority::AboveNormal},
    {"TaskPriority_Normal", TaskPriority::Normal},
    {"TaskPriority_BelowNormal", TaskPriority::BelowNormal},
    {"TaskPriority_Lowest", TaskPriority::Lowest},
    {"TaskPriority_AboveIdle", TaskPriority::AboveIdle},
    {"TaskPriority_Idle", TaskPriority::Idle},
});

const ConstantBinding s_encoders(IoModule(), {
    {"EncoderType_BMP", EncoderType::BMP},
    {"EncoderType_JPEG", EncoderType::JPEG},
    {"EncoderType_GIF", EncoderType::GIF},
    {"EncoderType_TIFF", EncoderType::TIFF},
    {"EncoderType_PNG", EncoderType::PNG},
});

} // namespace

int OpenIoModule(lua_State *state)
{
    // A binding file that nothing refers to could be dropped when linking from a static library,
    // and its classes would be missing from the module.
    LinkAsyncTaskBinding();
    LinkFileOperationBinding();
    IoModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
