/*
 * Holds the table of contact columns and the rule by which phone numbers are compared. A field is
 * known by its position in the table; FieldIndex turns a name into that position and the other
 * accessors check its range. For numbers, NormaliseNumber reverses the digits so that the end
 * comes first, NumberKey cuts them to the deciding ones, and NumberIdentity also gives a key to
 * texts that are not numbers.
 */
#include "platform/pim/ContactSchema.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <iterator>

namespace platform::pim {

namespace {

struct Field {
    const char *name;
    bool number;
};

// The position is the field's index, so "OID" must stay first to match kObjectIdField. The names
// are put between double quotes in SQL as they stand, so a name must not contain a quote.
const Field kFields[] = {
    {"OID", false}, {"Prefix", false}, {"FirstName", false}, {"MiddleName", false}, {"LastName", false},
    {"Nickname", false}, {"Suffix", false}, {"Picture", false}, {"CompanyName", false}, {"Department", false},
    {"JobTitle", false}, {"FileAs", false}, {"BusinessTelephoneNumber", true}, {"BusinessFaxNumber", false},
    {"BusinessAddress", false}, {"BusinessAddressStreet", false}, {"BusinessAddressCity", false},
    {"BusinessAddressState", false}, {"BusinessAddressPostalCode", false}, {"BusinessAddressCountry", false},
    {"IM1Address", false}, {"Email1Address", false}, {"MobileTelephoneNumber", true}, {"RingTone", false},
    {"WebPage", false}, {"OfficeLocation", false}, {"HomeTelephoneNumber", true}, {"HomeAddress", false},
    {"HomeAddressStreet", false}, {"HomeAddressCity", false}, {"HomeAddressState", false},
    {"HomeAddressPostalCode", false}, {"HomeAddressCountry", false}, {"Categories", false},
    {"OtherAddress", false}, {"OtherAddressStreet", false}, {"OtherAddressCity", false},
    {"OtherAddressState", false}, {"OtherAddressPostalCode", false}, {"OtherAddressCountry", false},
    {"PagerNumber", true}, {"CarTelephoneNumber", true}, {"HomeFaxNumber", false},
    {"CompanyTelephoneNumber", true}, {"Business2TelephoneNumber", true}, {"Home2TelephoneNumber", true},
    {"RadioTelephoneNumber", true}, {"IM2Address", false}, {"IM3Address", false}, {"Email2Address", false},
    {"Email3Address", false}, {"AssistantName", false}, {"AssistantTelephoneNumber", true}, {"Manager", false},
    {"GovernmentId", false}, {"AccountName", false}, {"CustomerId", false}, {"Birthday", false},
    {"Anniversary", false}, {"Spouse", false}, {"Children", false}, {"YomiFirstName", false},
    {"YomiLastName", false}, {"YomiCompanyName", false}, {"YomiFileAs", false}, {"Sms", false}, {"Mms", false},
    {"DisplayName", false}, {"QxvFavoriteNumber", false}, {"QxvFavorite", false},
};

// Folds ASCII letters only, so the result does not depend on a locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

} // namespace

int FieldCount() { return int(std::size(kFields)); }

const char *FieldColumn(int index) { return index >= 0 && index < FieldCount() ? kFields[index].name : nullptr; }

bool IsNumberField(int index) { return index >= 0 && index < FieldCount() && kFields[index].number; }

int FieldIndex(std::u16string_view name)
{
    for (int i = 0; i < FieldCount(); ++i) {
        const char *f = kFields[i].name;
        size_t n = 0;
        while (f[n] && n < name.size() && Lower(char16_t(f[n])) == Lower(name[n]))
            ++n;
        // Both must end together: neither "Sm" nor "SmsX" is "Sms".
        if (!f[n] && n == name.size())
            return i;
    }
    return -1;
}

std::string NormaliseNumber(std::u16string_view number)
{
    std::string digits;
    for (char16_t c : number)
        if (c >= u'0' && c <= u'9')
            digits.push_back(char(c));
    // The leading digits go, since the end of a number decides: 24 digits lose their first 4.
    if (digits.size() > kMaxDigits)
        digits.erase(0, digits.size() - kMaxDigits);
    // Reversed, a shared ending becomes a shared prefix, which an index can search: "555 0142"
    // gives "2410555".
    return std::string(digits.rbegin(), digits.rend());
}

namespace {

bool WrittenAsNumber(std::u16string_view text)
{
    for (char16_t c : text)
        if (!((c >= u'0' && c <= u'9') || c == u' ' || c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u'.' ||
              c == u'/' || c == u'*' || c == u'#'))
            return false;
    // An empty text gets here as well; NumberKey then refuses it for having too few digits.
    return true;
}

} // namespace

std::string NumberKey(std::u16string_view text)
{
    if (!WrittenAsNumber(text))
        return {};
    std::string digits = NormaliseNumber(text);
    if (digits.size() < kMinMatchDigits)
        return {};
    // "09 555 0142" is "241055590" reversed and is cut to "24105559".
    digits.resize(std::min(digits.size(), kMatchDigits));
    return digits;
}

std::string NumberIdentity(std::u16string_view text)
{
    const std::string key = NumberKey(text);
    // The prefixes keep the two kinds apart: "123456" gives "#654321", while "12345" is too short
    // for a key and gives "=12345".
    return key.empty() ? "=" + platform::text::ToUtf8(text) : "#" + key;
}

bool SameNumber(std::u16string_view first, std::u16string_view second)
{
    return NumberIdentity(first) == NumberIdentity(second);
}

} // namespace platform::pim
