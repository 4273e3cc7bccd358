/*
 * Keeps one table that ties each property to a platform id and a field name, and finds entries by
 * property, by platform id or by name. The table is filled from constant seeds on first use and is
 * shared and changeable after that: the accessor returns a reference through which an entry can be
 * rewritten. Both searches read the same table, so they see such changes. The two classifying
 * functions at the end depend on the property alone.
 */
#include "services/contacts/ContactPropertyID.h"

#include <array>

#include "platform/text/CaseMapping.h"

namespace Trelin::services::contacts {

namespace {

struct Seed {
    std::uint32_t propertyId;
    const char16_t *name;
};

// The position is the key: row n belongs to the enumerator with value n, so a row added or moved
// here needs the same change in the enum. Too many rows do not compile, but too few leave zero ids
// and null names at the end. The low half of an id is its value type: 0x0082001F ends in 0x1F, 31,
// which is TypeText, and 0x00F00040 ends in 0x40, 64, which is TypeDate.
constexpr Seed kSeeds[NumProperties] = {
        {0x10000066u, u"OID"},
        {0x0081001Fu, u"Prefix"},
        {0x0082001Fu, u"FirstName"},
        {0x0083001Fu, u"MiddleName"},
        {0x0084001Fu, u"LastName"},
        {0x0086001Fu, u"Nickname"},
        {0x0085001Fu, u"Suffix"},
        {0x00FF0064u, u"Picture"},
        {0x008A001Fu, u"CompanyName"},
        {0x008B001Fu, u"Department"},
        {0x008C001Fu, u"JobTitle"},
        {0x0080001Fu, u"FileAs"},
        {0x0097001Fu, u"BusinessTelephoneNumber"},
        {0x009B001Fu, u"BusinessFaxNumber"},
        {0x10C0001Fu, u"BusinessAddress"},
        {0x00C1001Fu, u"BusinessAddressStreet"},
        {0x00C2001Fu, u"BusinessAddressCity"},
        {0x00C3001Fu, u"BusinessAddressState"},
        {0x00C4001Fu, u"BusinessAddressPostalCode"},
        {0x00C5001Fu, u"BusinessAddressCountry"},
        {0x0093001Fu, u"IM1Address"},
        {0x0090001Fu, u"Email1Address"},
        {0x0096001Fu, u"MobileTelephoneNumber"},
        {0x00A8001Fu, u"RingTone"},
        {0x00A7001Fu, u"WebPage"},
        {0x008E001Fu, u"OfficeLocation"},
        {0x0099001Fu, u"HomeTelephoneNumber"},
        {0x10D0001Fu, u"HomeAddress"},
        {0x00D1001Fu, u"HomeAddressStreet"},
        {0x00D2001Fu, u"HomeAddressCity"},
        {0x00D3001Fu, u"HomeAddressState"},
        {0x00D4001Fu, u"HomeAddressPostalCode"},
        {0x00D5001Fu, u"HomeAddressCountry"},
        {0x101D001Fu, u"Categories"},
        {0x10E0001Fu, u"OtherAddress"},
        {0x00E1001Fu, u"OtherAddressStreet"},
        {0x00E2001Fu, u"OtherAddressCity"},
        {0x00E3001Fu, u"OtherAddressState"},
        {0x00E4001Fu, u"OtherAddressPostalCode"},
        {0x00E5001Fu, u"OtherAddressCountry"},
        {0x009D001Fu, u"PagerNumber"},
        {0x009E001Fu, u"CarTelephoneNumber"},
        {0x009C001Fu, u"HomeFaxNumber"},
        {0x00A0001Fu, u"CompanyTelephoneNumber"},
        {0x0098001Fu, u"Business2TelephoneNumber"},
        {0x009A001Fu, u"Home2TelephoneNumber"},
        {0x009F001Fu, u"RadioTelephoneNumber"},
        {0x0094001Fu, u"IM2Address"},
        {0x0095001Fu, u"IM3Address"},
        {0x0091001Fu, u"Email2Address"},
        {0x0092001Fu, u"Email3Address"},
        {0x008F001Fu, u"AssistantName"},
        {0x00A1001Fu, u"AssistantTelephoneNumber"},
        {0x008D001Fu, u"Manager"},
        {0x00AA001Fu, u"GovernmentId"},
        {0x00AB001Fu, u"AccountName"},
        {0x00A9001Fu, u"CustomerId"},
        {0x00F00040u, u"Birthday"},
        {0x00F10040u, u"Anniversary"},
        {0x00A5001Fu, u"Spouse"},
        {0x00A6001Fu, u"Children"},
        {0x0087001Fu, u"YomiFirstName"},
        {0x0088001Fu, u"YomiLastName"},
        {0x0089001Fu, u"YomiCompanyName"},
        {0x0101001Fu, u"YomiFileAs"},
        {0x10A2001Fu, u"Sms"},
        {0x10A3001Fu, u"Mms"},
        {0x10A4001Fu, u"DisplayName"},
        {0u, u"QxvFavoriteNumber"},
        {0u, u"QxvFavorite"},
};

std::array<ContactPropertyEntry, NumProperties> &Table()
{
    // The language runs this initialiser once even when several threads arrive together. That
    // covers the filling only, not later writes through the returned references.
    static std::array<ContactPropertyEntry, NumProperties> table = [] {
        std::array<ContactPropertyEntry, NumProperties> t;
        for (int i = 0; i < NumProperties; ++i)
            t[i] = ContactPropertyEntry{kSeeds[i].propertyId, Bstrlib::BString(kSeeds[i].name)};
        return t;
    }();
    return table;
}

} // namespace

ContactPropertyEntry &GetContactPropertyEntry(ContactPropertyID id)
{
    // Throws std::out_of_range for an id outside the table. NumProperties, the searches' answer
    // for not found, is such an id, so test for it before coming here; a negative id turns into a
    // huge index and throws as well.
    return Table().at(static_cast<size_t>(id));
}

ContactPropertyID ContactPropertyFromPlatformID(std::uint32_t propertyId)
{
    const auto &table = Table();
    // The lowest index wins when ids repeat. Rows 68 and 69 both start with id 0, so a search for
    // 0 gives 68 until that row has another id.
    for (int i = 0; i < NumProperties; ++i)
        if (table[i].propertyId == propertyId)
            return static_cast<ContactPropertyID>(i);
    return NumProperties;
}

ContactPropertyID ContactPropertyFromName(std::u16string_view name)
{
    const auto &table = Table();
    // Matches the table's names, not the enumerators: "prefix" gives Title, while "Title" is no
    // field name and gives NumProperties.
    for (int i = 0; i < NumProperties; ++i)
        if (platform::text::EqualNoCase(table[i].name.view(), name))
            return static_cast<ContactPropertyID>(i);
    return NumProperties;
}

bool IsTelephoneMethod(ContactPropertyID id)
{
    // The fax numbers are left out on purpose of the list and fall to the default, so they are no
    // contact method either.
    switch (id) {
    case BusinessTelephoneNumber: case MobileTelephoneNumber: case HomeTelephoneNumber: case PagerNumber:
    case CarTelephoneNumber: case CompanyTelephoneNumber: case BusinessTelephoneNumber2:
    case HomeTelephoneNumber2: case RadioTelephoneNumber: case AssistantTelephoneNumber:
        return true;
    default:
        return false;
    }
}

bool IsContactMethod(ContactPropertyID id)
{
    // Of the messaging properties only SMS counts; MMS and the three IM addresses give false.
    return IsTelephoneMethod(id) || id == EmailAddress1 || id == EmailAddress2 || id == EmailAddress3 || id == SMS;
}

} // namespace Trelin::services::contacts
