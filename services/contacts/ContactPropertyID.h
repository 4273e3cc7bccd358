#pragma once
// The property vocabulary of the contact service and its table: each property's
// field name in the contact store (the names restriction texts use) and its
// platform property id, whose low 16 bits give the value type.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::services::contacts {

enum ContactPropertyID : std::int32_t {
    ID = 0,
    Title = 1,
    FirstName = 2,
    MiddleName = 3,
    LastName = 4,
    NickName = 5,
    Suffix = 6,
    Picture = 7,
    CompanyName = 8,
    Department = 9,
    JobTitle = 10,
    FileAs = 11,
    BusinessTelephoneNumber = 12,
    BusinessFaxNumber = 13,
    BusinessAddress = 14,
    BusinessAddressStreet = 15,
    BusinessAddressCity = 16,
    BusinessAddressState = 17,
    BusinessAddressPostalCode = 18,
    BusinessAddressCountry = 19,
    IMAddress1 = 20,
    EmailAddress1 = 21,
    MobileTelephoneNumber = 22,
    Ringtone = 23,
    WebPage = 24,
    OfficeLocation = 25,
    HomeTelephoneNumber = 26,
    HomeAddress = 27,
    HomeAddressStreet = 28,
    HomeAddressCity = 29,
    HomeAddressState = 30,
    HomeAddressPostalCode = 31,
    HomeAddressCountry = 32,
    Categories = 33,
    OtherAddress = 34,
    OtherAddressStreet = 35,
    OtherAddressCity = 36,
    OtherAddressState = 37,
    OtherAddressPostalCode = 38,
    OtherAddressCountry = 39,
    PagerNumber = 40,
    CarTelephoneNumber = 41,
    HomeFaxNumber = 42,
    CompanyTelephoneNumber = 43,
    BusinessTelephoneNumber2 = 44,
    HomeTelephoneNumber2 = 45,
    RadioTelephoneNumber = 46,
    IMAddress2 = 47,
    IMAddress3 = 48,
    EmailAddress2 = 49,
    EmailAddress3 = 50,
    AssistantName = 51,
    AssistantTelephoneNumber = 52,
    Manager = 53,
    GovernmentID = 54,
    AccountName = 55,
    CustomerID = 56,
    Birthday = 57,
    Anniversary = 58,
    Spouse = 59,
    Children = 60,
    YomiFirstName = 61,
    YomiLastName = 62,
    YomiCompany = 63,
    YomiFileAs = 64,
    SMS = 65,
    MMS = 66,
    DisplayName = 67,
    DefaultContactMethodID = 68,
    QxvFavorite = 69,
    NumProperties = 70
};

// Value types carried in the low 16 bits of a platform property id.
enum PropertyType : std::uint16_t {
    TypeBool = 11,
    TypeUnsignedLong = 19,
    TypeText = 31,
    TypeDate = 64,
    TypeStream = 100,
    TypeLong = 102,
};

struct ContactPropertyEntry {
    std::uint32_t propertyId;
    Bstrlib::BString name;
};

// The table entry of a property id 0 .. 69; entries 68 and 69 get their ids
// when the contact store starts.
ContactPropertyEntry &GetContactPropertyEntry(ContactPropertyID id);
// The first entry with that platform id, NumProperties when none has it.
ContactPropertyID ContactPropertyFromPlatformID(std::uint32_t propertyId);
// The entry whose field name matches without regard to case, NumProperties when none.
ContactPropertyID ContactPropertyFromName(std::u16string_view name);

// Numbers and addresses through which a contact can be reached.
bool IsContactMethod(ContactPropertyID id);
bool IsTelephoneMethod(ContactPropertyID id);

} // namespace Trelin::services::contacts
