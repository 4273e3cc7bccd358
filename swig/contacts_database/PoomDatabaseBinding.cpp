// Script classes of the contact store and its queries: "ContactDatabase",
// "IDatabasePoomContact", "ContactWhereCondition", "ContactSortBy", the query
// results, the contact and property generators, and the property constants.
#include "foundation/SwigBinding.h"
#include "services/contacts/PoomDatabase.h"
#include "services/contacts/PoomSortBy.h"
#include "services/contacts/PoomWhereCondition.h"
#include "swig/GeneratorBinding.h"
#include "swig/contacts_database/contacts_databaseluabindings.h"
#include "tavra/include/Asset.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/Movie.h"

namespace {

using namespace lodrin::swig;
using namespace Trelin::services::contacts;
using Trelin::database::IDatabase;
using Trelin::database::IQueryResult;
using Trelin::database::ISortBy;
using Trelin::database::IWhereCondition;
using Trelin::swig::ContactsModule;

// Scripts get a handle to the process's one database. The last argument is false so that the
// handle does not own it: collecting the script object must leave the shared instance in place.
int Instance(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushObject(L, &PoomDatabase::Instance(), Type<PoomDatabase>::descriptor, false);
        return 1;
    });
}

// The pointer arrives as void, so it must have been an ICollection<PoomContact> pointer before it
// lost its type; the cast back cannot adjust an address taken from a derived class. Select
// prepares its release pointer accordingly.
void ReleaseQueryResult(void *p) { Trelin::swig::ReleaseCounted<ICollection<PoomContact>>(p); }

int Select(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<IDatabase<PoomContact>>(L);
        // The parameter type admits every condition class derived from IWhereCondition, so the
        // dynamic_cast narrows it to the contact store's own kind and rejects the rest as argument
        // 2. A null condition skips the check and goes on to Select as null.
        IWhereCondition *where = ObjectArg<IWhereCondition>(L, 2);
        if (where && !dynamic_cast<PoomWhereCondition *>(where))
            RaiseInvalidArgument(L, 2);
        ISortBy *sort = ObjectArg<ISortBy>(L, 3);
        // detach takes the raw pointer out of the smart pointer without dropping its reference.
        // From here on that one reference belongs to this function, and it passes to the script
        // object pushed below.
        IQueryResult<PoomContact> *result = self->Select(where, sort).detach();
        if (!result) {
            lua_pushnil(L);
            return 1;
        }
        // The object is pushed under its query result type but released through its ICollection
        // base. The static_cast matters: if the base sits at an offset inside the result, the
        // uncast address would be wrong once ReleaseQueryResult reads it back from void.
        PushReleased(L, result, Type<IQueryResult<PoomContact>>::descriptor, &ReleaseQueryResult,
                     static_cast<ICollection<PoomContact> *>(result));
        return 1;
    });
}

// Insert, Delete and Update differ only in the member they call, so that member is a template
// argument. Each instantiation is then a plain function with the Lua signature, which the method
// table needs and a function object carrying the member at run time would not be.
template <Trelin::database::DatabaseOperationResult (IDatabase<PoomContact>::*Change)(PoomContact *)>
int ChangeContact(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<IDatabase<PoomContact>>(L);
        PoomContact *contact = ObjectArg<PoomContact>(L, 2);
        // A null contact is refused here, so the database call below receives a real object.
        if (!contact)
            RaiseInvalidArgument(L, 2);
        // The operation's result reaches the script as a plain integer and raises no Lua error, so
        // a script has to look at the returned number to learn how the change went.
        platform::script::PushInteger(L, (self->*Change)(contact));
        return 1;
    });
}

int GetContactByID(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomDatabase>(L);
        // The id is read as text and then parsed. The test that follows asks whether parsing gave
        // a value, not whether the value is nonzero: "0" is looked up as id 0, while text that
        // gives no number skips the lookup and leaves the contact null.
        const lodrin::optional<long> id = ValueConvert<Bstrlib::BString>::Get(L, 2).toLong();
        boost::intrusive_ptr<PoomContact> contact = id ? self->GetContactByID(std::int32_t(id.get())) : nullptr;
        // The local smart pointer drops its reference when the lambda ends, so the script object
        // needs a counted reference of its own to keep the contact.
        Trelin::swig::PushCounted<Trelin::services::contacts::PoomContact>(L, contact.get());
        return 1;
    });
}

// Unlike the id, the number stays text all the way to the lookup, so a leading zero or plus sign
// is not lost to an integer conversion.
int GetContactByNumber(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomDatabase>(L);
        boost::intrusive_ptr<PoomContact> contact = self->GetContactByNumber(ValueConvert<Bstrlib::BString>::Get(L, 2));
        Trelin::swig::PushCounted<Trelin::services::contacts::PoomContact>(L, contact.get());
        return 1;
    });
}

int PickContact(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomDatabase>(L);
        // Lua's own truth rule applies: a missing argument, nil and false give false, and
        // everything else gives true. PickContact(0) therefore passes true.
        boost::intrusive_ptr<PoomContact> contact = self->PickContact(lua_toboolean(L, 2) != 0);
        Trelin::swig::PushCounted<Trelin::services::contacts::PoomContact>(L, contact.get());
        return 1;
    });
}

// Here the script object does own what it gets: the true flag pairs this new with the DeleteObject
// destructor in the ContactWhereCondition binding.
int NewCondition(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushObject(L, new PoomWhereCondition, Type<PoomWhereCondition>::descriptor, true);
        return 1;
    });
}

int QueryItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ICollection<PoomContact>>(L);
        const PoomContact *item = self->GetItem(int(platform::script::ToInteger(L, 2)));
        // GetItem hands out a const pointer, but the script object takes a mutable one, hence the
        // const_cast. The final 1 is the stack index of the collection, which is the owner the
        // item depends on.
        Trelin::swig::PushCounted<Trelin::services::contacts::PoomContact>(L, const_cast<PoomContact *>(item), 1);
        return 1;
    });
}

// Generators: records hold a reference of their own and keep the generator alive.
template <class T>
void PushRecord(lua_State *L, const T *record);
// The general template has no body, so another record type needs its own specialization before it
// can be used. Both specializations stand ahead of GetData and GetDataForItem because a
// specialization must be declared before its first use.
template <>
void PushRecord<PoomContact>(lua_State *L, const PoomContact *record)
{
    Trelin::swig::PushCounted<Trelin::services::contacts::PoomContact>(L, const_cast<PoomContact *>(record), 1);
}
template <>
void PushRecord<ContactProperty>(lua_State *L, const ContactProperty *record)
{
    Trelin::swig::PushCounted<Trelin::services::contacts::ContactProperty>(L, const_cast<ContactProperty *>(record), 1);
}

template <class T>
int GetData(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<T>>(L);
        const int index = int(platform::script::ToInteger(L, 2));
        // Indexes count from zero, unlike Lua's own tables. With three records, 0 to 2 reach the
        // generator, while -1 and 3 become a null record without touching it.
        PushRecord<T>(L, index >= 0 && index < self->GetCount() ? self->GetData(index) : nullptr);
        return 1;
    });
}

// Looks a record up by its list item instead of its position: the generator turns the asset into
// an index, and the record is then fetched as in GetData.
template <class T>
int GetDataForItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<T>>(L);
        tavra::Asset *asset = ObjectArg<tavra::Asset>(L, 2);
        if (!asset)
            RaiseInvalidArgument(L, 2);
        const int index = self->GetIndexForItem(asset);
        // The same range test covers an asset that the generator places outside its records, such
        // as one reported as -1.
        PushRecord<T>(L, index >= 0 && index < self->GetCount() ? self->GetData(index) : nullptr);
        return 1;
    });
}

// These declare type names only, without a script class. GetDataForItem relies on the Asset entry
// to convert its second argument.
const TypeDeclaration<tavra::Movie> s_movie(ContactsModule(), "tavra::Movie *");
const TypeDeclaration<tavra::Asset> s_asset(ContactsModule(), "tavra::Asset *");

// The core module's classes serve both: its IWhereCondition chooses the form of
// SetCondition by the value and joins a shared condition handle.
const TypeDeclaration<IWhereCondition> s_where(ContactsModule(), "Trelin::database::IWhereCondition *");
// The ContactSortBy binding names its base by this same string, so the two spellings must stay
// equal.
const TypeDeclaration<ISortBy> s_sort(ContactsModule(), "Trelin::database::ISortBy *");

// The pretty string lists two spellings of one pointer type, separated by a bar. The constructor
// and destructor belong together: NewCondition allocates with new, and DeleteObject deletes.
const ClassBinding<PoomWhereCondition> s_contactWhere(ContactsModule(), {
    .name = "ContactWhereCondition",
    .pretty = "PoomWhereCondition *|Trelin::services::contacts::PoomWhereCondition *",
    .constructor = &NewCondition,
    .destructor = DeleteObject<PoomWhereCondition>,
    .bases = {Base<PoomWhereCondition, IWhereCondition>("Trelin::database::IWhereCondition *")},
    .scriptType = &PoomWhereCondition::s_pvSwigType,
});

// With neither constructor nor destructor, this class gives scripts no way to create a sort order
// or to delete one.
const ClassBinding<PoomSortBy> s_contactSort(ContactsModule(), {
    .name = "ContactSortBy",
    .pretty = "PoomSortBy *|Trelin::services::contacts::PoomSortBy *",
    .bases = {Base<PoomSortBy, ISortBy>("Trelin::database::ISortBy *")},
    .scriptType = &PoomSortBy::s_pvSwigType,
});

// These methods take the interface as self. ContactDatabase lists this class as its base, which is
// how a script calls Select or Insert on the object it got from ContactDatabase_Instance.
const ClassBinding<IDatabase<PoomContact>> s_idatabase(ContactsModule(), {
    .name = "IDatabasePoomContact",
    .pretty = "Trelin::database::IDatabase<Trelin::services::contacts::PoomContact > *",
    .methods = {
        {"Select", &Select},
        {"Insert", &ChangeContact<&IDatabase<PoomContact>::Insert>},
        {"Delete", &ChangeContact<&IDatabase<PoomContact>::Delete>},
        {"Update", &ChangeContact<&IDatabase<PoomContact>::Update>},
    },
});

// No destructor is given, in keeping with the unowned handle that Instance pushes. The three
// events have a null setter: scripts can reach them to subscribe but cannot replace them.
const ClassBinding<PoomDatabase> s_database(ContactsModule(), {
    .name = "ContactDatabase",
    .pretty = "PoomDatabase *|Trelin::services::contacts::PoomDatabase *",
    .methods = {
        {"GetContactByID", &GetContactByID},
        {"GetContactByNumber", &GetContactByNumber},
        {"SaveNumberToContact", Method<&PoomDatabase::SaveNumberToContact>},
        {"PickContact", &PickContact},
    },
    .attributes = {
        {"OnContactChanged", Method<&PoomDatabase::GetOnContactChanged>, nullptr},
        {"OnContactCreated", Method<&PoomDatabase::GetOnContactCreated>, nullptr},
        {"OnContactDeleted", Method<&PoomDatabase::GetOnContactDeleted>, nullptr},
    },
    .bases = {Base<PoomDatabase, IDatabase<PoomContact>>(
        "Trelin::database::IDatabase<Trelin::services::contacts::PoomContact > *")},
    .scriptType = &PoomDatabase::s_pvSwigType,
});

// GetItem is bound here once, and query results inherit it through their base entry. A result from
// Select can thus be indexed although its own class does not list the method.
const ClassBinding<ICollection<PoomContact>> s_icollection(ContactsModule(), {
    .name = "ICollectionPoomContact",
    .pretty = "ICollection<Trelin::services::contacts::PoomContact > *",
    .destructor = &ReleaseQueryResult,
    .methods = {{"GetItem", &QueryItem}},
    .bases = {Base<ICollection<PoomContact>, ICollectionNotify>("ICollectionNotify *")},
});

// The method and the attribute share one getter, so both forms lead to the same member.
const ClassBinding<IQueryResult<PoomContact>> s_result(ContactsModule(), {
    .name = "IQueryResultPoomContact",
    .pretty = "Trelin::database::IQueryResult<Trelin::services::contacts::PoomContact > *",
    .destructor = &ReleaseQueryResult,
    .methods = {{"GetQueryOutDated", Method<&IQueryResult<PoomContact>::GetQueryOutDated>}},
    .attributes = {{"QueryOutDated", Method<&IQueryResult<PoomContact>::GetQueryOutDated>, nullptr}},
    .bases = {Base<IQueryResult<PoomContact>, ICollection<PoomContact>>(
        "ICollection<Trelin::services::contacts::PoomContact > *")},
});

// The contact and property generators differ in their names and in the two record functions, which
// are instantiated for the record type so that PushRecord picks the matching descriptor.
const Trelin::swig::GeneratorBinding<PoomContact> s_contactGenerators(ContactsModule(), {
    .base = "ItemGeneratorBasePoomContact",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::services::contacts::PoomContact > *",
    .library = "LibraryGeneratorPoomContact",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::services::contacts::PoomContact > *",
    .getData = &GetData<PoomContact>,
    .getDataForItem = &GetDataForItem<PoomContact>,
});
const Trelin::swig::GeneratorBinding<ContactProperty> s_propertyGenerators(ContactsModule(), {
    .base = "ItemGeneratorBaseContactProperty",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::services::contacts::ContactProperty > *",
    .library = "LibraryGeneratorContactProperty",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::services::contacts::ContactProperty > *",
    .getData = &GetData<ContactProperty>,
    .getDataForItem = &GetDataForItem<ContactProperty>,
});

// A free function of the module, called without a self object, since a script has no database
// handle before this call.
const FunctionBinding s_instance(ContactsModule(), "ContactDatabase_Instance", &Instance);

// The ids run without gaps from 0 to 69, and the last entry, 70, is their count and not a
// property. The values are literals, so a property inserted in the middle means renumbering all
// that follow, and the count with them.
const ConstantBinding s_constants(ContactsModule(), {
    {"ContactPropertyID_ID", 0},
    {"ContactPropertyID_Title", 1},
    {"ContactPropertyID_FirstName", 2},
    {"ContactPropertyID_MiddleName", 3},
    {"ContactPropertyID_LastName", 4},
    {"ContactPropertyID_NickName", 5},
    {"ContactPropertyID_Suffix", 6},
    {"ContactPropertyID_Picture", 7},
    {"ContactPropertyID_CompanyName", 8},
    {"ContactPropertyID_Department", 9},
    {"ContactPropertyID_JobTitle", 10},
    {"ContactPropertyID_FileAs", 11},
    {"ContactPropertyID_BusinessTelephoneNumber", 12},
    {"ContactPropertyID_BusinessFaxNumber", 13},
    {"ContactPropertyID_BusinessAddress", 14},
    {"ContactPropertyID_BusinessAddressStreet", 15},
    {"ContactPropertyID_BusinessAddressCity", 16},
    {"ContactPropertyID_BusinessAddressState", 17},
    {"ContactPropertyID_BusinessAddressPostalCode", 18},
    {"ContactPropertyID_BusinessAddressCountry", 19},
    {"ContactPropertyID_IMAddress1", 20},
    {"ContactPropertyID_EmailAddress1", 21},
    {"ContactPropertyID_MobileTelephoneNumber", 22},
    {"ContactPropertyID_Ringtone", 23},
    {"ContactPropertyID_WebPage", 24},
    {"ContactPropertyID_OfficeLocation", 25},
    {"ContactPropertyID_HomeTelephoneNumber", 26},
    {"ContactPropertyID_HomeAddress", 27},
    {"ContactPropertyID_HomeAddressStreet", 28},
    {"ContactPropertyID_HomeAddressCity", 29},
    {"ContactPropertyID_HomeAddressState", 30},
    {"ContactPropertyID_HomeAddressPostalCode", 31},
    {"ContactPropertyID_HomeAddressCountry", 32},
    {"ContactPropertyID_Categories", 33},
    {"ContactPropertyID_OtherAddress", 34},
    {"ContactPropertyID_OtherAddressStreet", 35},
    {"ContactPropertyID_OtherAddressCity", 36},
    {"ContactPropertyID_OtherAddressState", 37},
    {"ContactPropertyID_OtherAddressPostalCode", 38},
    {"ContactPropertyID_OtherAddressCountry", 39},
    {"ContactPropertyID_PagerNumber", 40},
    {"ContactPropertyID_CarTelephoneNumber", 41},
    {"ContactPropertyID_HomeFaxNumber", 42},
    {"ContactPropertyID_CompanyTelephoneNumber", 43},
    {"ContactPropertyID_BusinessTelephoneNumber2", 44},
    {"ContactPropertyID_HomeTelephoneNumber2", 45},
    {"ContactPropertyID_RadioTelephoneNumber", 46},
    {"ContactPropertyID_IMAddress2", 47},
    {"ContactPropertyID_IMAddress3", 48},
    {"ContactPropertyID_EmailAddress2", 49},
    {"ContactPropertyID_EmailAddress3", 50},
    {"ContactPropertyID_AssistantName", 51},
    {"ContactPropertyID_AssistantTelephoneNumber", 52},
    {"ContactPropertyID_Manager", 53},
    {"ContactPropertyID_GovernmentID", 54},
    {"ContactPropertyID_AccountName", 55},
    {"ContactPropertyID_CustomerID", 56},
    {"ContactPropertyID_Birthday", 57},
    {"ContactPropertyID_Anniversary", 58},
    {"ContactPropertyID_Spouse", 59},
    {"ContactPropertyID_Children", 60},
    {"ContactPropertyID_YomiFirstName", 61},
    {"ContactPropertyID_YomiLastName", 62},
    {"ContactPropertyID_YomiCompany", 63},
    {"ContactPropertyID_YomiFileAs", 64},
    {"ContactPropertyID_SMS", 65},
    {"ContactPropertyID_MMS", 66},
    {"ContactPropertyID_DisplayName", 67},
    {"ContactPropertyID_DefaultContactMethodID", 68},
    {"ContactPropertyID_QxvFavorite", 69},
    {"ContactPropertyID_NumProperties", 70},
});

} // namespace

// The body is empty because the reference alone matters: OpenContactsDatabaseModule calls this,
// which makes the linker keep this object file and, with it, the static registrations above.
void Trelin::swig::LinkContactsDatabaseBinding() {}
