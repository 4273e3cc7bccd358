// Script classes of contact properties and the small values of the contacts
// module: "ContactProperty", the property collections, "ByteArray", "date",
// "optionalstring", "ContactPicture", "optionalcontactpicture".
#include "foundation/SwigBinding.h"
#include "services/contacts/ContactPicture.h"
#include "services/contacts/ContactPropertyCollection.h"
#include "swig/contacts_database/contacts_databaseluabindings.h"
#include "tavra/include/RectF.h"
#include "tavra/include/TextureResource.h"

namespace {

using namespace lodrin::swig;
using namespace Trelin::services::contacts;
using Trelin::swig::ContactsModule;
using PropertyPtrCollection = Trelin::SimplePtrCollection<ContactProperty>;
using OptionalString = lodrin::optional<Bstrlib::BString>;
using OptionalPicture = lodrin::optional<ContactPicture>;

// Constructor behind ContactProperty(id) in scripts. The number must be at least 0 and below
// NumProperties, and it is checked before the cast, so no value outside the enumeration reaches
// the object: 0 is accepted, -1 and NumProperties itself are refused.
int NewProperty(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const int id = int(platform::script::ToInteger(L, 1));
        if (id < 0 || id >= NumProperties)
            RaiseInvalidArgument(L, 1);
        // The new object goes to the script as a counted reference, matched by ReleaseCounted in
        // s_property. Plain deletion would be wrong, since a collection may hold the same
        // property.
        Trelin::swig::PushCounted<Trelin::services::contacts::ContactProperty>(L, new ContactProperty(static_cast<ContactPropertyID>(id)));
        return 1;
    });
}

// Collection items: a reference of the script's own, dependent on the collection
// for ICollection, plain for the pointer collection.
template <bool Dependent>
int CollectionItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ICollection<ContactProperty>>(L);
        const ContactProperty *item = self->GetItem(int(platform::script::ToInteger(L, 2)));
        // The last argument is the stack slot the item depends on: 1 is the collection, 0 means no
        // dependency. The const_cast is needed because GetItem returns a pointer to const while
        // scripts hold mutable objects.
        Trelin::swig::PushCounted<Trelin::services::contacts::ContactProperty>(L, const_cast<ContactProperty *>(item), Dependent ? 1 : 0);
        return 1;
    });
}

// GetItem of the pointer collection. No dependency on the collection is recorded, because the
// script's own reference is enough to keep the item alive after the collection is gone.
int PtrCollectionItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PropertyPtrCollection>(L);
        Trelin::swig::PushCounted<Trelin::services::contacts::ContactProperty>(L, self->GetMutableItem(int(platform::script::ToInteger(L, 2))));
        return 1;
    });
}

int CreateCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // detach gives up the smart pointer's reference without releasing it. Without it the
        // temporary would drop that reference at the end of this statement, and the script would
        // be handed a dead object.
        ContactPropertyCollection *collection = ContactPropertyCollection::CreateInstance().detach();
        // The collection is passed twice: first as the object the script sees, then as the
        // argument for the release function. This pairs the reference taken over from detach with
        // exactly one release.
        PushReleased(L, collection, Type<ContactPropertyCollection>::descriptor,
                     &Trelin::swig::ReleaseCounted<ContactPropertyCollection>, collection);
        return 1;
    });
}

// A void pointer carries no type, so p has to be the address of the ICollection part itself; a
// derived object's address may differ from it.
void ReleaseCollectionObject(void *p) { Trelin::swig::ReleaseCounted<ICollection<ContactProperty>>(p); }

// Integers reach scripts as 16.16 numbers: only their low 16 bits survive.
template <auto Getter>
int Low16(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ContactProperty>(L);
        // The mask keeps the low 16 bits and the cast reads them as signed: 70000 arrives as 4464,
        // 40000 as -25536, and -1 stays -1. Only values from -32768 to 32767 come through
        // unchanged.
        platform::script::PushInteger(L, static_cast<std::int16_t>((self->*Getter)() & 0xFFFF));
        return 1;
    });
}

// A null pointer and an optional without a value both answer false, so a script can ask without a
// check of its own.
bool OptionalHasValue(OptionalString *o) { return o && o->has_value(); }
// Without a value this gives a default string and no error. A script that must tell a missing
// value from an empty one has to call HasValue first.
Bstrlib::BString OptionalValue(OptionalString *o) { return o && o->has_value() ? o->get() : Bstrlib::BString(); }
bool PictureHasValue(OptionalPicture *o) { return o && o->has_value(); }
// Follows the same rule as OptionalValue: a missing picture comes back as a default
// ContactPicture, not as nil.
ContactPicture PictureValue(OptionalPicture *o) { return o && o->has_value() ? o->get() : ContactPicture(); }

const TypeDeclaration<tavra::RectF> s_rect(ContactsModule(), "tavra::RectF *");
const TypeDeclaration<tavra::SPTextureResource> s_texture(ContactsModule(), "tavra::SPTextureResource *");
// Named here because icollection_contactproperty lists it as its base; the string there has to
// match this one.
const TypeDeclaration<ICollectionNotify> s_notify(ContactsModule(), "ICollectionNotify *");
const TypeDeclaration<lodrin::detail::ILuaEvent> s_event(ContactsModule(), "lodrin::detail::ILuaEvent *");

// A property holds one of several kinds of value, so scripts ask the Is methods for the kind and
// HasValue for presence before they choose a getter. GetUnsignedLong and GetLong go through Low16
// and lose their high bits.
const ClassBinding<ContactProperty> s_property(ContactsModule(), {
    .name = "ContactProperty",
    .pretty = "Trelin::services::contacts::ContactProperty *",
    .constructor = &NewProperty,
    .destructor = &Trelin::swig::ReleaseCounted<Trelin::services::contacts::ContactProperty>,
    .methods = {
        {"GetPropertyID", Method<&ContactProperty::GetPropertyID>},
        {"IsUnsignedLong", Method<&ContactProperty::IsUnsignedLong>},
        {"IsLong", Method<&ContactProperty::IsLong>},
        {"IsDate", Method<&ContactProperty::IsDate>},
        {"IsString", Method<&ContactProperty::IsString>},
        {"IsByteArray", Method<&ContactProperty::IsByteArray>},
        {"IsBool", Method<&ContactProperty::IsBool>},
        {"HasValue", Method<&ContactProperty::HasValue>},
        {"GetUnsignedLong", &Low16<&ContactProperty::GetUnsignedLong>},
        {"GetLong", &Low16<&ContactProperty::GetLong>},
        {"GetDate", Method<&ContactProperty::GetDate>},
        {"GetString", Method<&ContactProperty::GetString>},
        {"GetByteArray", Method<&ContactProperty::GetByteArray>},
        {"GetBool", Method<&ContactProperty::GetBool>},
    },
    .scriptType = &ContactProperty::s_pvSwigType,
});

// Root of the collection classes: ContactPropertyCollection builds on the pointer collection,
// which builds on this one. A method registered here is inherited by both unless they register the
// same name.
const ClassBinding<ICollection<ContactProperty>> s_icollection(ContactsModule(), {
    .name = "icollection_contactproperty",
    .pretty = "ICollection<Trelin::services::contacts::ContactProperty > *",
    .destructor = &ReleaseCollectionObject,
    .methods = {{"GetItem", &CollectionItem<true>}},
    .bases = {Base<ICollection<ContactProperty>, ICollectionNotify>("ICollectionNotify *")},
});

// GetItem is registered again so that this class uses PtrCollectionItem in place of the inherited
// CollectionItem.
const ClassBinding<PropertyPtrCollection> s_ptrCollection(ContactsModule(), {
    .name = "simpleptrcollection_contactproperty",
    .pretty = "Trelin::SimplePtrCollection<Trelin::services::contacts::ContactProperty > *",
    .destructor = &Trelin::swig::ReleaseCounted<PropertyPtrCollection>,
    .methods = {
        {"GetCount", Method<&PropertyPtrCollection::GetCount>},
        {"GetItem", &PtrCollectionItem},
        {"AddItem", Method<&PropertyPtrCollection::AddItem>},
    },
    .bases = {Base<PropertyPtrCollection, ICollection<ContactProperty>>(
        "ICollection<Trelin::services::contacts::ContactProperty > *")},
    .scriptType = &PropertyPtrCollection::s_pvSwigType,
});

// GetCount, GetItem and AddItem come from the base class. There is no constructor; scripts make a
// collection with ContactPropertyCollection_CreateInstance.
const ClassBinding<ContactPropertyCollection> s_collection(ContactsModule(), {
    .name = "ContactPropertyCollection",
    .pretty = "Trelin::services::contacts::ContactPropertyCollection *",
    .destructor = &Trelin::swig::ReleaseCounted<ContactPropertyCollection>,
    .methods = {
        {"AddProperty", Method<&ContactPropertyCollection::AddProperty>},
        {"ClearEmptyProperties", Method<&ContactPropertyCollection::ClearEmptyProperties>},
    },
    .bases = {Base<ContactPropertyCollection, PropertyPtrCollection>(
        "Trelin::SimplePtrCollection<Trelin::services::contacts::ContactProperty > *")},
    .scriptType = &ContactPropertyCollection::s_pvSwigType,
});

// With no methods, the bytes are opaque to a script, which can only hold them and pass them on.
const ClassBinding<ByteArray> s_bytes(ContactsModule(), {
    .name = "ByteArray",
    .pretty = "Trelin::services::contacts::ByteArray *",
    .destructor = DeleteObject<ByteArray>,
    .scriptType = &ByteArray::s_pvSwigType,
});

// PoomContact's date setters take objects of this class, not text or numbers.
const ClassBinding<boost::gregorian::date> s_date(ContactsModule(), {
    .name = "date",
    .pretty = "boost::gregorian::date *",
    .destructor = DeleteObject<boost::gregorian::date>,
});

const ClassBinding<OptionalString> s_optionalString(ContactsModule(), {
    .name = "optionalstring",
    .pretty = "lodrin::optional<Trelin::string > *",
    .destructor = DeleteObject<OptionalString>,
    .methods = {
        {"HasValue", Function<&OptionalHasValue>},
        {"GetValue", Function<&OptionalValue>},
    },
});

const ClassBinding<ContactPicture> s_picture(ContactsModule(), {
    .name = "ContactPicture",
    .pretty = "Trelin::services::contacts::ContactPicture *",
    .destructor = DeleteObject<ContactPicture>,
    .methods = {
        {"GetTexture", Method<&ContactPicture::GetTexture>},
        {"GetUV", Method<&ContactPicture::GetUV>},
    },
    .attributes = {
        {"Texture", Method<&ContactPicture::GetTexture>, nullptr},
        {"UV", Method<&ContactPicture::GetUV>, nullptr},
    },
    .scriptType = &ContactPicture::s_pvSwigType,
});

// The destructor deletes the optional itself, so the script must own the object it was given; the
// same holds for the other classes here that use DeleteObject.
const ClassBinding<OptionalPicture> s_optionalPicture(ContactsModule(), {
    .name = "optionalcontactpicture",
    .pretty = "lodrin::optional<Trelin::services::contacts::ContactPicture > *",
    .destructor = DeleteObject<OptionalPicture>,
    .methods = {
        {"HasValue", Function<&PictureHasValue>},
        {"GetValue", Function<&PictureValue>},
    },
});

// The underscore name is how SWIG exposes a static member function: a plain global function,
// called without an object.
const FunctionBinding s_create(ContactsModule(), "ContactPropertyCollection_CreateInstance", &CreateCollection);

} // namespace

// It stands outside the unnamed namespace because the module's opener, in another source file, has
// to be able to link to it.
void Trelin::swig::LinkContactsPropertyBinding() {}
