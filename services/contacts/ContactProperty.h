#pragma once
// One contact property: its id, its value (one of six kinds, or none) and
// whether it was set since it was last read or saved.
#include <cstdint>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/variant.hpp>

#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "platform/pim/PropertyValue.h"
#include "services/contacts/ByteArray.h"
#include "services/contacts/ContactPropertyID.h"

namespace Trelin::services::contacts {

struct Empty {
    bool operator==(const Empty &) const { return true; }
};

// Reference counted: a script object and each collection listing it hold one
// reference; a contact's own cache holds its properties alone.
class ContactProperty : public RefCounted {
public:
    using Value = boost::variant<Empty, unsigned long, long, boost::gregorian::date, Bstrlib::BString, ByteArray, bool>;

    explicit ContactProperty(ContactPropertyID id) : m_id(id) {}
    ~ContactProperty() override = default;

    ContactPropertyID GetPropertyID() const { return m_id; }

    bool IsUnsignedLong() const { return m_value.which() == 1; }
    bool IsLong() const { return m_value.which() == 2; }
    bool IsDate() const { return m_value.which() == 3; }
    bool IsString() const { return m_value.which() == 4; }
    bool IsByteArray() const { return m_value.which() == 5; }
    bool IsBool() const { return m_value.which() == 6; }
    bool HasValue() const { return m_value.which() != 0; }

    // A value of another kind throws boost::bad_get.
    unsigned long GetUnsignedLong() const { return boost::get<unsigned long>(m_value); }
    long GetLong() const { return boost::get<long>(m_value); }
    boost::gregorian::date GetDate() const { return boost::get<boost::gregorian::date>(m_value); }
    Bstrlib::BString GetString() const { return boost::get<Bstrlib::BString>(m_value); }
    ByteArray GetByteArray() const { return boost::get<ByteArray>(m_value); }
    bool GetBool() const { return boost::get<bool>(m_value); }

    void SetString(const Bstrlib::BString &v) { Set(v); }
    void SetDate(const boost::gregorian::date &v) { Set(v); }
    void SetUnsignedLong(unsigned long v) { Set(v); }
    void SetBool(bool v) { Set(v); }
    void SetByteArray(const ByteArray &v) { Set(v); }

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    const Value &GetValue() const { return m_value; }
    // Copies modified flag, id and value.
    void CopyFrom(const ContactProperty &other)
    {
        m_modified = other.m_modified;
        m_id = other.m_id;
        m_value = other.m_value;
    }
    void Clear() { m_value = Empty(); }

    // The value as the store keeps it; E_UNEXPECTED for no value.
    std::int32_t ToPropVal(platform::pim::PropertyValue &out) const;
    // Takes a value read from the store by the type of the platform id; clears modified.
    void FromPropVal(std::uint32_t propertyId, const platform::pim::PropertyValue &value);

    static void *s_pvSwigType;

private:
    template <class T>
    void Set(const T &v)
    {
        m_value = v;
        m_modified = true;
    }

    bool m_modified = false;
    ContactPropertyID m_id;
    Value m_value;
};

// Platform file times (100 ns since 1601) of calendar dates, without time zone.
std::int64_t DateToFileTime(const boost::gregorian::date &date);
boost::gregorian::date FileTimeToDate(std::int64_t fileTime);

} // namespace Trelin::services::contacts
