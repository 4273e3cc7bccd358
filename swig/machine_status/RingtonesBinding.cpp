// Script classes of the ringtones: "RingTone", "ICollectionRingTone",
// "RingToneCollection", "RingToneManager" and the ringtone generators.
#include "foundation/SwigBinding.h"
#include "services/machine_status/RingToneManager.h"
#include "swig/ServiceBindings.h"
#include "swig/machine_status/machine_statusluabindings.h"

namespace Trelin::swig {

// Lets scripts list, play and choose ringtones through a manager they create themselves. The
// manager hands out a reference-counted collection, which scripts use through its ICollection
// base, and the items in it are RingTone objects. Items and managers are deleted, whereas a
// collection is released, so the destructors must not be swapped. The call to this empty function
// exists to keep the file's static registrations in the link.
void LinkMachineStatusRingtonesBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::Ringtones::RingTone;
using Trelin::Services::Ringtones::RingToneCollection;
using Trelin::Services::Ringtones::RingToneManager;

int GetAllRingtones(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // detach() gives up the smart pointer's reference without releasing it, and PushAdopted
        // takes it over. Without detach() the temporary would release the collection at the end of
        // this statement.
        PushAdopted(L, SelfArg<RingToneManager>(L)->GetAllRingtones().detach());
        return 1;
    });
}

const GeneratorBinding<RingTone> s_generators(MachineStatusModule(), {
    .collection = "ICollectionRingTone",
    .collectionPretty = "ICollection<Trelin::Services::Ringtones::RingTone > *",
    .base = "ItemGeneratorBaseRingTone",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::Services::Ringtones::RingTone > *",
    .library = "LibraryGeneratorRingTone",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::Services::Ringtones::RingTone > *",
    .serviceArguments = true,
});

const ClassBinding<RingTone> s_ringTone(MachineStatusModule(), {
    .name = "RingTone",
    .pretty = "Trelin::Services::Ringtones::RingTone *",
    .constructor = Constructor<RingTone>,
    .destructor = DeleteObject<RingTone>,
    .attributes = {
        {"DisplayName", FieldGet<&RingTone::DisplayName>, FieldSet<&RingTone::DisplayName>},
        {"FilePath", FieldGet<&RingTone::FilePath>, FieldSet<&RingTone::FilePath>},
    },
    .scriptType = &RingTone::s_pvSwigType,
});

// Has no constructor, as collections come from GetAllRingtones. The base is named by the same text
// as collectionPretty above, so change both together.
const ClassBinding<RingToneCollection> s_collection(MachineStatusModule(), {
    .name = "RingToneCollection",
    .pretty = "Trelin::Services::Ringtones::RingToneCollection *",
    .destructor = &ReleaseCounted<RingToneCollection>,
    .bases = {Base<RingToneCollection, ICollection<RingTone>>("ICollection<Trelin::Services::Ringtones::RingTone > *")},
});

// The attribute reuses the two methods: reading or assigning CurrentRingtone does the same as
// calling GetCurrentRingtone or SetCurrentRingtone.
const ClassBinding<RingToneManager> s_manager(MachineStatusModule(), {
    .name = "RingToneManager",
    .pretty = "Trelin::Services::Ringtones::RingToneManager *",
    .constructor = Constructor<RingToneManager>,
    .destructor = DeleteObject<RingToneManager>,
    .methods = {
        {"GetAllRingtones", &GetAllRingtones},
        {"PlayRingtone", Method<&RingToneManager::PlayRingtone>},
        {"StopPlayingRingtone", Method<&RingToneManager::StopPlayingRingtone>},
        {"GetCurrentRingtone", Method<&RingToneManager::GetCurrentRingtone>},
        {"SetCurrentRingtone", Method<&RingToneManager::SetCurrentRingtone>},
    },
    .attributes = {
        {"CurrentRingtone", Method<&RingToneManager::GetCurrentRingtone>,
         Method<&RingToneManager::SetCurrentRingtone>},
    },
});

} // namespace

} // namespace Trelin::swig
