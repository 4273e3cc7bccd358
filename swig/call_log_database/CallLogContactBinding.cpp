// Script classes "CallLogContact" (one call of the history) and
// "optionalPoomContact_p" (the contact whose number it is, if any).
#include "foundation/SwigBinding.h"
#include "services/calllog/CallLogContact.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"

#include <memory>

#include <boost/intrusive_ptr.hpp>

namespace Trelin::swig {

void LinkCallLogContactBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::database::CallLogContact;
using Trelin::services::contacts::PoomContact;
using OptionalContact = lodrin::optional<PoomContact *>;

// The script's box keeps the contact alive with a share of the entry's
// ownership, so the contact outlives neither nor is freed under the script.
struct ContactBox {
    OptionalContact value;
    boost::intrusive_ptr<PoomContact> keep;
};

void ReleaseContactBox(void *box)
{
    delete static_cast<ContactBox *>(box);
}

int GetPoomContact(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const CallLogContact *self = SelfArg<CallLogContact>(L);
        // A caller who is not among the contacts: one empty value serves every
        // entry (most of a history), nothing to keep alive or to free.
        static OptionalContact none;
        if (!self->GetContact()) {
            PushObject(L, &none, Type<OptionalContact>::descriptor, false);
            return 1;
        }
        auto box = std::make_unique<ContactBox>();
        box->keep = self->GetContact();
        if (box->keep)
            box->value = OptionalContact(box->keep.get());
        ContactBox *raw = box.release();
        PushReleased(L, &raw->value, Type<OptionalContact>::descriptor, &ReleaseContactBox, raw);
        return 1;
    });
}

bool HasContact(const OptionalContact &contact)
{
    return contact.has_value() && contact.get() != nullptr;
}

int ContactHasValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        lua_pushboolean(L, HasContact(*SelfArg<OptionalContact>(L)));
        return 1;
    });
}

// nil when no contact matched; else the contact, keeping the box alive.
int ContactGetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const OptionalContact *self = SelfArg<OptionalContact>(L);
        if (!HasContact(*self))
            lua_pushnil(L);
        else
            PushDependent(L, self->get(), Type<PoomContact>::descriptor, 1);
        return 1;
    });
}

const TypeDeclaration<Trelin::Services::Time> s_time(CallLogDatabaseModule(), "Trelin::Services::Time *");
const TypeDeclaration<PoomContact> s_contact(CallLogDatabaseModule(), "Trelin::services::contacts::PoomContact *");

const ClassBinding<CallLogContact> s_entry(CallLogDatabaseModule(), {
    .name = "CallLogContact",
    .pretty = "Trelin::database::CallLogContact *",
    .destructor = DeleteObject<CallLogContact>,
    .methods = {
        {"GetStartTime", Method<&CallLogContact::GetStartTime>},
        {"GetEndTime", Method<&CallLogContact::GetEndTime>},
        {"IOMMissedCall", Method<&CallLogContact::IOMMissedCall>},
        {"IOMIncomingCall", Method<&CallLogContact::IOMIncomingCall>},
        {"IOMOutgoingCall", Method<&CallLogContact::IOMOutgoingCall>},
        {"GetOutgoing", Method<&CallLogContact::GetOutgoing>},
        {"GetConnected", Method<&CallLogContact::GetConnected>},
        {"GetEnded", Method<&CallLogContact::GetEnded>},
        {"GetRoaming", Method<&CallLogContact::GetRoaming>},
        {"GetNumber", Method<&CallLogContact::GetNumber>},
        {"GetName", Method<&CallLogContact::GetName>},
        {"GetNameType", Method<&CallLogContact::GetNameType>},
        {"GetNote", Method<&CallLogContact::GetNote>},
        {"GetPoomContact", &GetPoomContact},
    },
    .scriptType = &CallLogContact::s_pvSwigType,
});

const ClassBinding<OptionalContact> s_optionalContact(CallLogDatabaseModule(), {
    .name = "optionalPoomContact_p",
    .pretty = "lodrin::optional<Trelin::services::contacts::PoomContact * > *",
    .methods = {
        {"HasValue", &ContactHasValue},
        {"GetValue", &ContactGetValue},
    },
});

} // namespace

} // namespace Trelin::swig
