// Script class "PoomContact": one getter and setter per property, favourites,
// the default contact method, connecting, pictures and the stored item.
#include "foundation/SwigBinding.h"
#include "services/contacts/PoomContact.h"
#include "swig/contacts_database/contacts_databaseluabindings.h"

namespace {

using namespace lodrin::swig;
using namespace Trelin::services::contacts;

// The property is a template argument because a Lua C function receives only the lua_State and has
// no parameter left for an id. Each GetText<Id> is thus a function of its own whose address can go
// straight into the tables below. GetText<Title>, for example, serves both the method "GetTitle"
// and the attribute "Title".
template <ContactPropertyID Id>
int GetText(lua_State *L)
{
    // The lambda captures only L; Id is a compile-time constant and needs no capture. The int it
    // returns is the number of values left on the stack for the script, here one.
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        PushResult(L, self->GetText(Id));
        return 1;
    });
}

// Answers whether the value was saved.
template <ContactPropertyID Id>
int SetText(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Self is argument 1 and the value argument 2, both for contact:SetTitle("x") and for
        // contact.Title = "x". That shared layout lets one function be registered as method and as
        // attribute setter.
        auto *self = SelfArg<PoomContact>(L);
        // The text is converted to a BString first, then handed to the contact, and the outcome is
        // pushed as a boolean. Only the method form lets a script see it: Lua drops whatever an
        // assignment returns, so a page that has to know whether the save worked must call
        // SetTitle and not assign Title.
        lua_pushboolean(L, self->SetText(Id, ValueConvert<Bstrlib::BString>::Get(L, 2)));
        return 1;
    });
}

// Date counterpart of GetText, used for Birthday and Anniversary. The two are separate templates
// because the contact has separate calls for text and dates, and PushResult picks its conversion
// from the type that the call returns.
template <ContactPropertyID Id>
int GetDate(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        PushResult(L, self->GetDate(Id));
        return 1;
    });
}

// Date counterpart of SetText. The script must pass a "date" object, the class bound in
// ContactPropertyBinding.cpp; a string such as "1990-05-01" is not parsed here.
template <ContactPropertyID Id>
int SetDate(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        // The pointer refers to the script's own object. It is only read during this call and is
        // not released here, so the script goes on owning its date.
        const boost::gregorian::date *date = ObjectArg<boost::gregorian::date>(L, 2);
        // The date is dereferenced below, so a null pointer has to be refused first. It also means
        // that the contact's SetDate is always given an actual date: this path has no way to pass
        // "no date" in order to clear the property.
        if (!date)
            RaiseInvalidArgument(L, 2);
        // As with SetText, the boolean reaches a script that calls SetBirthday, but not one that
        // assigns to the Birthday attribute.
        lua_pushboolean(L, self->SetDate(Id, *date));
        return 1;
    });
}

// Has a wrapper of its own because the script passes a plain number while the contact expects a
// ContactPropertyID. The numbers are the ones the ContactProperty constructor takes, so both sides
// depend on the order of that enumeration; moving its members would change what a number stored in
// a page means.
int SetDefaultMethod(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        self->SetDefaultContactMethod(static_cast<ContactPropertyID>(platform::script::ToInteger(L, 2)));
        // Nothing is returned, so a script that wants to confirm the change has to read
        // DefaultContactMethodID afterwards.
        return 0;
    });
}

// Takes the property by number, in the same numbering as SetDefaultMethod, so a script can pass on
// a property id that it already holds. Unlike SetDefaultMethod it reports back, with a boolean
// taken from the contact's own ConnectVia.
int ConnectVia(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        lua_pushboolean(L, self->ConnectVia(static_cast<ContactPropertyID>(platform::script::ToInteger(L, 2))));
        return 1;
    });
}

// Works on a collection that the script supplies, where the single getters return one value each.
// A script makes the collection with ContactPropertyCollection_CreateInstance, can put properties
// in it with AddProperty, and then passes it here. The script's reference is neither taken over
// nor released, so the same collection can be used again for another contact or handed to
// SetProps.
int GetProps(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        auto *collection = ObjectArg<ContactPropertyCollection>(L, 2);
        // The collection is required: a null pointer ends in an argument error, and the contact's
        // GetProps is not called. The argument number 2 counts self as 1, so for the script this
        // is the first value in the parentheses.
        if (!collection)
            RaiseInvalidArgument(L, 2);
        // The result is a number and not a boolean. In Lua 0 counts as true, so a script has to
        // compare it with a number; a bare "if contact:GetProps(c) then" would take the branch for
        // every result.
        platform::script::PushInteger(L, self->GetProps(collection));
        return 1;
    });
}

// Mirror of GetProps: the contact receives a whole collection in one call, where a SetText or
// SetDate wrapper passes a single property. Use it when several properties change together. The
// collection stays the script's, just as in GetProps.
int SetProps(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<PoomContact>(L);
        auto *collection = ObjectArg<ContactPropertyCollection>(L, 2);
        if (!collection)
            RaiseInvalidArgument(L, 2);
        // Also a number, so the same care applies as for GetProps: 0 is true in a Lua condition.
        // The single setters push a boolean instead, and the two kinds of result should not be
        // tested in the same way.
        platform::script::PushInteger(L, self->SetProps(collection));
        return 1;
    });
}

// Registers the type name only, so a value of this type can be pushed and recognised, but it gets
// no script methods here. "optionalstring" and "optionalcontactpicture", by contrast, are full
// classes with HasValue and GetValue. The module is reached through a function call, not a global
// object, because the order in which source files run their static initialisation is not fixed.
const TypeDeclaration<lodrin::optional<boost::gregorian::date>> s_optionalDate(
    Trelin::swig::ContactsModule(), "lodrin::optional<boost::gregorian::date > *");

// A text property usually needs rows in both tables: Get and Set methods, and an attribute using
// the same two functions. Script names are what pages depend on and do not always follow the
// enumeration: "GetIM1Address" reads IMAddress1, "GetHome2TelephoneNumber" reads
// HomeTelephoneNumber2, and the attribute for BusinessAddressPostalCode is "BusinessPostalCode".
// SMS, MMS, DisplayName, ID and ContactChanged have a null setter and no Set method, so they are
// read-only. There is no constructor, so scripts cannot create a contact through this class, and
// ReleaseCounted gives back only the script's reference to it.
const ClassBinding<PoomContact> s_contact(Trelin::swig::ContactsModule(), {
    .name = "PoomContact",
    .pretty = "Trelin::services::contacts::PoomContact *",
    .destructor = &Trelin::swig::ReleaseCounted<Trelin::services::contacts::PoomContact>,
    .methods = {
        {"GetTitle", &GetText<Title>},
        {"SetTitle", &SetText<Title>},
        {"GetFirstName", &GetText<FirstName>},
        {"SetFirstName", &SetText<FirstName>},
        {"GetMiddleName", &GetText<MiddleName>},
        {"SetMiddleName", &SetText<MiddleName>},
        {"GetLastName", &GetText<LastName>},
        {"SetLastName", &SetText<LastName>},
        {"GetNickName", &GetText<NickName>},
        {"SetNickName", &SetText<NickName>},
        {"GetSuffix", &GetText<Suffix>},
        {"SetSuffix", &SetText<Suffix>},
        {"GetCompanyName", &GetText<CompanyName>},
        {"SetCompanyName", &SetText<CompanyName>},
        {"GetDepartment", &GetText<Department>},
        {"SetDepartment", &SetText<Department>},
        {"GetJobTitle", &GetText<JobTitle>},
        {"SetJobTitle", &SetText<JobTitle>},
        {"GetFileAs", &GetText<FileAs>},
        {"SetFileAs", &SetText<FileAs>},
        {"GetBusinessTelephoneNumber", &GetText<BusinessTelephoneNumber>},
        {"SetBusinessTelephoneNumber", &SetText<BusinessTelephoneNumber>},
        {"GetBusinessFaxNumber", &GetText<BusinessFaxNumber>},
        {"SetBusinessFaxNumber", &SetText<BusinessFaxNumber>},
        {"GetBusinessAddress", &GetText<BusinessAddress>},
        {"SetBusinessAddress", &SetText<BusinessAddress>},
        {"GetBusinessAddressStreet", &GetText<BusinessAddressStreet>},
        {"SetBusinessAddressStreet", &SetText<BusinessAddressStreet>},
        {"GetBusinessAddressCity", &GetText<BusinessAddressCity>},
        {"SetBusinessAddressCity", &SetText<BusinessAddressCity>},
        {"GetBusinessAddressState", &GetText<BusinessAddressState>},
        {"SetBusinessAddressState", &SetText<BusinessAddressState>},
        {"GetBusinessAddressCountry", &GetText<BusinessAddressCountry>},
        {"SetBusinessAddressCountry", &SetText<BusinessAddressCountry>},
        {"GetMobileTelephoneNumber", &GetText<MobileTelephoneNumber>},
        {"SetMobileTelephoneNumber", &SetText<MobileTelephoneNumber>},
        {"GetWebPage", &GetText<WebPage>},
        {"SetWebPage", &SetText<WebPage>},
        {"GetOfficeLocation", &GetText<OfficeLocation>},
        {"SetOfficeLocation", &SetText<OfficeLocation>},
        {"GetHomeTelephoneNumber", &GetText<HomeTelephoneNumber>},
        {"SetHomeTelephoneNumber", &SetText<HomeTelephoneNumber>},
        {"GetHomeAddress", &GetText<HomeAddress>},
        {"SetHomeAddress", &SetText<HomeAddress>},
        {"GetHomeAddressStreet", &GetText<HomeAddressStreet>},
        {"SetHomeAddressStreet", &SetText<HomeAddressStreet>},
        {"GetHomeAddressCity", &GetText<HomeAddressCity>},
        {"SetHomeAddressCity", &SetText<HomeAddressCity>},
        {"GetHomeAddressState", &GetText<HomeAddressState>},
        {"SetHomeAddressState", &SetText<HomeAddressState>},
        {"GetHomeAddressPostalCode", &GetText<HomeAddressPostalCode>},
        {"SetHomeAddressPostalCode", &SetText<HomeAddressPostalCode>},
        {"GetHomeAddressCountry", &GetText<HomeAddressCountry>},
        {"SetHomeAddressCountry", &SetText<HomeAddressCountry>},
        {"GetCategories", &GetText<Categories>},
        {"SetCategories", &SetText<Categories>},
        {"GetOtherAddress", &GetText<OtherAddress>},
        {"SetOtherAddress", &SetText<OtherAddress>},
        {"GetOtherAddressStreet", &GetText<OtherAddressStreet>},
        {"SetOtherAddressStreet", &SetText<OtherAddressStreet>},
        {"GetOtherAddressCity", &GetText<OtherAddressCity>},
        {"SetOtherAddressCity", &SetText<OtherAddressCity>},
        {"GetOtherAddressState", &GetText<OtherAddressState>},
        {"SetOtherAddressState", &SetText<OtherAddressState>},
        {"GetOtherAddressPostalCode", &GetText<OtherAddressPostalCode>},
        {"SetOtherAddressPostalCode", &SetText<OtherAddressPostalCode>},
        {"GetOtherAddressCountry", &GetText<OtherAddressCountry>},
        {"SetOtherAddressCountry", &SetText<OtherAddressCountry>},
        {"GetPagerNumber", &GetText<PagerNumber>},
        {"SetPagerNumber", &SetText<PagerNumber>},
        {"GetCarTelephoneNumber", &GetText<CarTelephoneNumber>},
        {"SetCarTelephoneNumber", &SetText<CarTelephoneNumber>},
        {"GetHomeFaxNumber", &GetText<HomeFaxNumber>},
        {"SetHomeFaxNumber", &SetText<HomeFaxNumber>},
        {"GetCompanyTelephoneNumber", &GetText<CompanyTelephoneNumber>},
        {"SetCompanyTelephoneNumber", &SetText<CompanyTelephoneNumber>},
        {"GetRadioTelephoneNumber", &GetText<RadioTelephoneNumber>},
        {"SetRadioTelephoneNumber", &SetText<RadioTelephoneNumber>},
        {"GetAssistantName", &GetText<AssistantName>},
        {"SetAssistantName", &SetText<AssistantName>},
        {"GetAssistantTelephoneNumber", &GetText<AssistantTelephoneNumber>},
        {"SetAssistantTelephoneNumber", &SetText<AssistantTelephoneNumber>},
        {"GetManager", &GetText<Manager>},
        {"SetManager", &SetText<Manager>},
        {"GetGovernmentID", &GetText<GovernmentID>},
        {"SetGovernmentID", &SetText<GovernmentID>},
        {"GetAccountName", &GetText<AccountName>},
        {"SetAccountName", &SetText<AccountName>},
        {"GetCustomerID", &GetText<CustomerID>},
        {"SetCustomerID", &SetText<CustomerID>},
        {"GetSpouse", &GetText<Spouse>},
        {"SetSpouse", &SetText<Spouse>},
        {"GetChildren", &GetText<Children>},
        {"SetChildren", &SetText<Children>},
        {"GetYomiFirstName", &GetText<YomiFirstName>},
        {"SetYomiFirstName", &SetText<YomiFirstName>},
        {"GetYomiLastName", &GetText<YomiLastName>},
        {"SetYomiLastName", &SetText<YomiLastName>},
        {"GetYomiCompany", &GetText<YomiCompany>},
        {"SetYomiCompany", &SetText<YomiCompany>},
        {"GetYomiFileAs", &GetText<YomiFileAs>},
        {"SetYomiFileAs", &SetText<YomiFileAs>},
        {"GetBusinessAddressPostalCode", &GetText<BusinessAddressPostalCode>},
        {"SetBusinessAddressPostalCode", &SetText<BusinessAddressPostalCode>},
        {"GetIM1Address", &GetText<IMAddress1>},
        {"SetIM1Address", &SetText<IMAddress1>},
        {"GetEmail1Address", &GetText<EmailAddress1>},
        {"SetEmail1Address", &SetText<EmailAddress1>},
        {"GetRingTone", &GetText<Ringtone>},
        {"SetRingTone", &SetText<Ringtone>},
        {"GetBusiness2TelephoneNumber", &GetText<BusinessTelephoneNumber2>},
        {"SetBusiness2TelephoneNumber", &SetText<BusinessTelephoneNumber2>},
        {"GetHome2TelephoneNumber", &GetText<HomeTelephoneNumber2>},
        {"SetHome2TelephoneNumber", &SetText<HomeTelephoneNumber2>},
        {"GetIM2Address", &GetText<IMAddress2>},
        {"SetIM2Address", &SetText<IMAddress2>},
        {"GetIM3Address", &GetText<IMAddress3>},
        {"SetIM3Address", &SetText<IMAddress3>},
        {"GetEmail2Address", &GetText<EmailAddress2>},
        {"SetEmail2Address", &SetText<EmailAddress2>},
        {"GetEmail3Address", &GetText<EmailAddress3>},
        {"SetEmail3Address", &SetText<EmailAddress3>},
        {"GetSMS", &GetText<SMS>},
        {"GetMMS", &GetText<MMS>},
        {"GetDisplayName", &GetText<DisplayName>},
        {"GetIDForLua", Method<&PoomContact::GetIDForLua>},
        {"GetPicture", Method<&PoomContact::GetPicture>},
        {"SetPictureByPath", Method<&PoomContact::SetPictureByPath>},
        {"GetBirthday", &GetDate<Birthday>},
        {"SetBirthday", &SetDate<Birthday>},
        {"GetAnniversary", &GetDate<Anniversary>},
        {"SetAnniversary", &SetDate<Anniversary>},
        {"GetDefaultContactMethodID", Method<&PoomContact::GetDefaultContactMethodID>},
        {"SetDefaultContactMethod", &SetDefaultMethod},
        {"IsQxvFavoriteScript", Method<&PoomContact::IsQxvFavoriteScript>},
        {"SetQxvFavorite", Method<&PoomContact::SetQxvFavorite>},
        {"GetProps", &GetProps},
        {"SetProps", &SetProps},
        {"ConnectVia", &ConnectVia},
        {"ShowDetails", Method<&PoomContact::ShowDetails>},
        {"EditDetails", Method<&PoomContact::EditDetails>},
        {"Delete", Method<&PoomContact::Delete>},
    },
    .attributes = {
        {"Title", &GetText<Title>, &SetText<Title>},
        {"FirstName", &GetText<FirstName>, &SetText<FirstName>},
        {"MiddleName", &GetText<MiddleName>, &SetText<MiddleName>},
        {"LastName", &GetText<LastName>, &SetText<LastName>},
        {"NickName", &GetText<NickName>, &SetText<NickName>},
        {"Suffix", &GetText<Suffix>, &SetText<Suffix>},
        {"CompanyName", &GetText<CompanyName>, &SetText<CompanyName>},
        {"Department", &GetText<Department>, &SetText<Department>},
        {"JobTitle", &GetText<JobTitle>, &SetText<JobTitle>},
        {"FileAs", &GetText<FileAs>, &SetText<FileAs>},
        {"BusinessTelephoneNumber", &GetText<BusinessTelephoneNumber>, &SetText<BusinessTelephoneNumber>},
        {"BusinessFaxNumber", &GetText<BusinessFaxNumber>, &SetText<BusinessFaxNumber>},
        {"BusinessAddress", &GetText<BusinessAddress>, &SetText<BusinessAddress>},
        {"BusinessAddressStreet", &GetText<BusinessAddressStreet>, &SetText<BusinessAddressStreet>},
        {"BusinessAddressCity", &GetText<BusinessAddressCity>, &SetText<BusinessAddressCity>},
        {"BusinessAddressState", &GetText<BusinessAddressState>, &SetText<BusinessAddressState>},
        {"BusinessAddressCountry", &GetText<BusinessAddressCountry>, &SetText<BusinessAddressCountry>},
        {"MobileTelephoneNumber", &GetText<MobileTelephoneNumber>, &SetText<MobileTelephoneNumber>},
        {"WebPage", &GetText<WebPage>, &SetText<WebPage>},
        {"OfficeLocation", &GetText<OfficeLocation>, &SetText<OfficeLocation>},
        {"HomeTelephoneNumber", &GetText<HomeTelephoneNumber>, &SetText<HomeTelephoneNumber>},
        {"HomeAddress", &GetText<HomeAddress>, &SetText<HomeAddress>},
        {"HomeAddressStreet", &GetText<HomeAddressStreet>, &SetText<HomeAddressStreet>},
        {"HomeAddressCity", &GetText<HomeAddressCity>, &SetText<HomeAddressCity>},
        {"HomeAddressState", &GetText<HomeAddressState>, &SetText<HomeAddressState>},
        {"HomeAddressPostalCode", &GetText<HomeAddressPostalCode>, &SetText<HomeAddressPostalCode>},
        {"HomeAddressCountry", &GetText<HomeAddressCountry>, &SetText<HomeAddressCountry>},
        {"Categories", &GetText<Categories>, &SetText<Categories>},
        {"OtherAddress", &GetText<OtherAddress>, &SetText<OtherAddress>},
        {"OtherAddressStreet", &GetText<OtherAddressStreet>, &SetText<OtherAddressStreet>},
        {"OtherAddressCity", &GetText<OtherAddressCity>, &SetText<OtherAddressCity>},
        {"OtherAddressState", &GetText<OtherAddressState>, &SetText<OtherAddressState>},
        {"OtherAddressPostalCode", &GetText<OtherAddressPostalCode>, &SetText<OtherAddressPostalCode>},
        {"OtherAddressCountry", &GetText<OtherAddressCountry>, &SetText<OtherAddressCountry>},
        {"PagerNumber", &GetText<PagerNumber>, &SetText<PagerNumber>},
        {"CarTelephoneNumber", &GetText<CarTelephoneNumber>, &SetText<CarTelephoneNumber>},
        {"HomeFaxNumber", &GetText<HomeFaxNumber>, &SetText<HomeFaxNumber>},
        {"CompanyTelephoneNumber", &GetText<CompanyTelephoneNumber>, &SetText<CompanyTelephoneNumber>},
        {"RadioTelephoneNumber", &GetText<RadioTelephoneNumber>, &SetText<RadioTelephoneNumber>},
        {"AssistantName", &GetText<AssistantName>, &SetText<AssistantName>},
        {"AssistantTelephoneNumber", &GetText<AssistantTelephoneNumber>, &SetText<AssistantTelephoneNumber>},
        {"Manager", &GetText<Manager>, &SetText<Manager>},
        {"GovernmentID", &GetText<GovernmentID>, &SetText<GovernmentID>},
        {"AccountName", &GetText<AccountName>, &SetText<AccountName>},
        {"CustomerID", &GetText<CustomerID>, &SetText<CustomerID>},
        {"Spouse", &GetText<Spouse>, &SetText<Spouse>},
        {"Children", &GetText<Children>, &SetText<Children>},
        {"YomiFirstName", &GetText<YomiFirstName>, &SetText<YomiFirstName>},
        {"YomiLastName", &GetText<YomiLastName>, &SetText<YomiLastName>},
        {"YomiCompany", &GetText<YomiCompany>, &SetText<YomiCompany>},
        {"YomiFileAs", &GetText<YomiFileAs>, &SetText<YomiFileAs>},
        {"BusinessPostalCode", &GetText<BusinessAddressPostalCode>, &SetText<BusinessAddressPostalCode>},
        {"IMAddress1", &GetText<IMAddress1>, &SetText<IMAddress1>},
        {"EmailAddress1", &GetText<EmailAddress1>, &SetText<EmailAddress1>},
        {"RingTone", &GetText<Ringtone>, &SetText<Ringtone>},
        {"BusinessTelephoneNumber2", &GetText<BusinessTelephoneNumber2>, &SetText<BusinessTelephoneNumber2>},
        {"HomeTelephoneNumber2", &GetText<HomeTelephoneNumber2>, &SetText<HomeTelephoneNumber2>},
        {"IMAddress2", &GetText<IMAddress2>, &SetText<IMAddress2>},
        {"IMAddress3", &GetText<IMAddress3>, &SetText<IMAddress3>},
        {"EmailAddress2", &GetText<EmailAddress2>, &SetText<EmailAddress2>},
        {"EmailAddress3", &GetText<EmailAddress3>, &SetText<EmailAddress3>},
        {"SMS", &GetText<SMS>, nullptr},
        {"MMS", &GetText<MMS>, nullptr},
        {"DisplayName", &GetText<DisplayName>, nullptr},
        {"ID", Method<&PoomContact::GetIDForLua>, nullptr},
        {"Birthday", &GetDate<Birthday>, &SetDate<Birthday>},
        {"Anniversay", &GetDate<Anniversary>, &SetDate<Anniversary>},
        {"DefaultContactMethodID", Method<&PoomContact::GetDefaultContactMethodID>, &SetDefaultMethod},
        {"IsQxvFavorite", Method<&PoomContact::IsQxvFavoriteScript>, Method<&PoomContact::SetQxvFavorite>},
        {"ContactChanged", Method<&PoomContact::GetContactChanged>, nullptr},
    },
    .scriptType = &PoomContact::s_pvSwigType,
});

} // namespace

// Empty on purpose: a call from another source file is what ties this one into the program, so
// that s_contact is constructed and registers the class. The qualified name works only because a
// header included above already declares the function; a changed name or signature here fails to
// compile until that declaration is changed as well.
void Trelin::swig::LinkContactsContactBinding() {}
