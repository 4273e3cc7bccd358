/*
 * Converts a property's value between its variant and the form the contact store keeps. Writing
 * chooses by the kind the variant holds, reading by the type in the low 16 bits of the platform
 * id, and dates cross as file times at midnight. A stored value whose kind does not fit the type
 * leaves the property empty.
 */
#include "services/contacts/ContactProperty.h"

namespace Trelin::services::contacts {

void *ContactProperty::s_pvSwigType = nullptr;
void *ByteArray::s_pvSwigType = nullptr;

namespace {

const boost::gregorian::date kFileTimeEpoch(1601, 1, 1);
constexpr std::int64_t kTicksPerDay = 864000000000LL;

} // namespace

std::int64_t DateToFileTime(const boost::gregorian::date &date)
{
    // 3 January 1601 is two days after the epoch and gives 1,728,000,000,000. The date must not be
    // a special value, which has no day count.
    return static_cast<std::int64_t>((date - kFileTimeEpoch).days()) * kTicksPerDay;
}

boost::gregorian::date FileTimeToDate(std::int64_t fileTime)
{
    if (fileTime < 0)
        return kFileTimeEpoch;
    // The division drops the time of day: 1,296,000,000,000 ticks are a day and a half and give 2
    // January 1601.
    return kFileTimeEpoch + boost::gregorian::days(static_cast<long>(fileTime / kTicksPerDay));
}

std::int32_t ContactProperty::ToPropVal(platform::pim::PropertyValue &out) const
{
    using platform::pim::PropertyValue;
    // The case numbers are the positions of the types in Value, as in the Is... methods;
    // reordering the variant means changing both.
    switch (m_value.which()) {
    case 1:
        out = PropertyValue::Integer(static_cast<std::uint32_t>(boost::get<unsigned long>(m_value)));
        return 0;
    case 2:
        out = PropertyValue::Integer(static_cast<std::int32_t>(boost::get<long>(m_value)));
        return 0;
    case 3: {
        boost::gregorian::date d = boost::get<boost::gregorian::date>(m_value);
        // Not-a-date and the infinities have no year, month or day to store.
        if (d.is_special())
            return platform::pim::E_UNEXPECTED_;
        // Years before 1900 keep day and month in 1900.
        if (d.year() < 1900) {
            // 1900 was not a leap year, so 29 February 1896 has no counterpart there and building
            // that date would throw. 10 May 1899 becomes 10 May 1900.
            if (d.month() == 2 && d.day() == 29)
                return platform::pim::E_UNEXPECTED_;
            d = boost::gregorian::date(1900, d.month(), d.day());
        }
        out = PropertyValue::Integer(DateToFileTime(d));
        return 0;
    }
    case 4:
        out = PropertyValue::Text(std::u16string(boost::get<Bstrlib::BString>(m_value).view()));
        return 0;
    case 5: {
        const ByteArray &bytes = boost::get<ByteArray>(m_value);
        // A null buffer is stored as zero bytes, not refused.
        out = PropertyValue::Bytes(bytes.bytes ? *bytes.bytes : std::vector<std::uint8_t>());
        return 0;
    }
    case 6:
        out = PropertyValue::Integer(boost::get<bool>(m_value) ? 1 : 0);
        return 0;
    default:
        return platform::pim::E_UNEXPECTED_;
    }
}

void ContactProperty::FromPropVal(std::uint32_t propertyId, const platform::pim::PropertyValue &value)
{
    using Kind = platform::pim::PropertyValue::Kind;
    // Cleared before the type is looked at, so an unknown type or a wrong kind cannot leave the
    // old value behind.
    m_value = Empty();
    m_modified = false;
    switch (propertyId & 0xFFFF) {
    case TypeStream:
        // An empty stream counts as no value. Otherwise the bytes are copied once here, and copies
        // of the ByteArray then share that buffer.
        if (value.kind == Kind::Bytes && !value.bytes.empty()) {
            auto shared = std::make_shared<const std::vector<std::uint8_t>>(value.bytes);
            m_value = ByteArray{shared, static_cast<std::uint32_t>(shared->size())};
        }
        break;
    case TypeText:
        if (value.kind == Kind::Text)
            m_value = Bstrlib::BString(std::u16string_view(value.text));
        break;
    case TypeDate:
        if (value.kind == Kind::Integer)
            m_value = FileTimeToDate(value.integer);
        break;
    case TypeUnsignedLong:
        if (value.kind == Kind::Integer)
            m_value = static_cast<unsigned long>(static_cast<std::uint32_t>(value.integer));
        break;
    case TypeBool:
        if (value.kind == Kind::Integer)
            m_value = value.integer != 0;
        break;
    case TypeLong:
        if (value.kind == Kind::Integer)
            m_value = static_cast<long>(static_cast<std::int32_t>(value.integer));
        break;
    default:
        break;
    }
}

} // namespace Trelin::services::contacts
