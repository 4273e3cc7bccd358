#pragma once
// One contact: a handle on a stored contact (its object id) with a cache of the
// properties read or written through it. Reference counted: the store's
// lookups, query results and every script object holding it each keep one
// reference, so no holder can reach a freed contact.
#include <cstdint>
#include <map>
#include <memory>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/EventArgument.h"
#include "foundation/Optional.h"
#include "foundation/RefCounted.h"
#include "services/contacts/ContactPicture.h"
#include "services/contacts/ContactProperty.h"
#include "services/contacts/ContactPropertyCollection.h"

namespace platform::pim {
class ContactStore;
}

namespace Trelin::services::contacts {

enum GetPropertyResult { GetPropertySuccess = 0, GetPropertyFailed = 1 };
enum SetPropertyResult { SetPropertySuccess = 0, SetPropertyFailed = 2, SetPropertyNullEntry = 3 };

// A stored contact item: its object id, 0 for one not yet saved.
struct PoomItem {
    std::int32_t oid = 0;
};

class PoomContact : public RefCounted {
public:
    // Without an item the contact is detached (a new contact for Insert).
    explicit PoomContact(const PoomItem *item);
    ~PoomContact() override;
    PoomContact(const PoomContact &) = delete;
    PoomContact &operator=(const PoomContact &) = delete;

    int GetProps(ContactPropertyCollection *properties);
    int SetProps(ContactPropertyCollection *properties);

    // The text property of that id, unset when it holds no text.
    lodrin::optional<Bstrlib::BString> GetText(ContactPropertyID id);
    // Stores one text; false when the save failed (the value stays pending).
    bool SetText(ContactPropertyID id, const Bstrlib::BString &value);
    lodrin::optional<boost::gregorian::date> GetDate(ContactPropertyID id);
    bool SetDate(ContactPropertyID id, const boost::gregorian::date &value);

    lodrin::optional<Bstrlib::BString> GetFileAs() { return GetText(FileAs); }
    Bstrlib::BString GetIDForLua();

    ContactPropertyID GetDefaultContactMethodID();
    void SetDefaultContactMethod(ContactPropertyID id);
    bool IsQxvFavoriteScript();
    void SetQxvFavorite(bool favourite);

    bool ConnectVia(ContactPropertyID method);
    // The person's name as every page shows it ("First Last"; else the file-as
    // name, else the company); what a placed call's history names them.
    std::u16string PersonName();
    lodrin::optional<ContactPicture> GetPicture();
    int SetPictureByPath(const Bstrlib::BString &path);

    void ShowDetails();
    void EditDetails();
    std::int32_t Delete();

    // Used by the store.
    std::int32_t SaveProperties(const PoomItem *item);
    void Detach();
    bool HasItem() const { return m_hasItem; }
    std::int32_t GetOid() const { return m_hasItem ? m_item.oid : 0; }

    lodrin::detail::ILuaEvent &GetContactChanged() { return ContactChanged; }
    lodrin::event<void()> ContactChanged;

    static void *s_pvSwigType;

private:
    std::int32_t ReadProperties(const std::vector<std::uint32_t> &ids, const std::vector<ContactProperty *> &into);
    ContactProperty *CacheEntry(ContactPropertyID id);
    bool MakePictureTexture(const ByteArray &bytes, ContactPicture &out);
    // Reads the stored picture into the picture cache, when it makes a texture.
    void ReadPicture();

    std::map<ContactPropertyID, std::unique_ptr<ContactProperty>> m_cache;
    lodrin::optional<ContactPicture> m_picture;
    PoomItem m_item;
    bool m_hasItem = false;
    std::shared_ptr<platform::pim::ContactStore> m_store;
};

// What ConnectVia hands to the phone and the message composer.
struct ConnectRequest {
    enum Kind { Call, Sms, Email } kind;
    Bstrlib::BString number;       // calls
    Bstrlib::BString displayName;  // calls, may be empty
    Bstrlib::BString recipient;    // messages: "name" <address>, or the address
};
// The recipient text of a message: the name quoted with its quotes and
// backslashes escaped and line breaks dropped; empty when the address could
// name more than one recipient.
Bstrlib::BString MakeRecipient(const lodrin::optional<Bstrlib::BString> &name, const Bstrlib::BString &address);

} // namespace Trelin::services::contacts

namespace lodrin {

// A contact handed to a script handler: the script object holds its own
// reference, so keeping it after the handler returns is safe.
template <>
struct EventArgument<Trelin::services::contacts::PoomContact *> {
    static void Push(const LuaStateRecord &record, Trelin::services::contacts::PoomContact *contact);
};
template <>
struct EventArgument<const Trelin::services::contacts::PoomContact *> {
    static void Push(const LuaStateRecord &record, const Trelin::services::contacts::PoomContact *contact)
    {
        EventArgument<Trelin::services::contacts::PoomContact *>::Push(
            record, const_cast<Trelin::services::contacts::PoomContact *>(contact));
    }
};

} // namespace lodrin
