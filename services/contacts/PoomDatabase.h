#pragma once
// The shell's one gateway to the phone's contacts: queries, changes, lookups
// and the store's change events, fired on the UI thread.
#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/intrusive_ptr.hpp>

#include "foundation/Event.h"
#include "foundation/EventArgument.h"
#include "platform/script/Script.h"
#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomQueryResult.h"
#include "services/database/IDatabase.h"

namespace platform::pim {
class ContactStore;
}

namespace Trelin::services::contacts {

// The object id of a deleted contact. Native handlers take the whole id; a
// script handler receives it as every whole number reaches the scripts, so only
// its low 16 bits survive.
struct DeletedContactId {
    std::int32_t oid;
    operator std::int32_t() const noexcept { return oid; }
};

} // namespace Trelin::services::contacts

namespace lodrin {

template <>
struct EventArgument<Trelin::services::contacts::DeletedContactId> {
    static void Push(const LuaStateRecord &record, Trelin::services::contacts::DeletedContactId id)
    {
        platform::script::PushInteger(record.state, static_cast<std::int16_t>(static_cast<std::uint16_t>(id.oid)));
    }
};

} // namespace lodrin

namespace Trelin::services::contacts {

class PoomDatabase final : public Trelin::database::IDatabase<PoomContact> {
public:
    // Made on first use in the service registry in force; an initialisation failure
    // throws Trelin::Exception and keeps nothing, so the next call tries again.
    static PoomDatabase &Instance();
    // For tests: forgets the store so that the next Instance opens the current device root.
    static void DestroyInstance();

    boost::intrusive_ptr<database::IQueryResult<PoomContact>> Select(database::IWhereCondition *where,
                                                                     database::ISortBy *sort) override;
    database::DatabaseOperationResult Insert(PoomContact *contact) override;
    database::DatabaseOperationResult Delete(PoomContact *contact) override;
    database::DatabaseOperationResult Update(PoomContact *contact) override;

    // New contacts the caller owns (one reference), or null.
    boost::intrusive_ptr<PoomContact> GetContactByID(std::int32_t oid);
    boost::intrusive_ptr<PoomContact> GetContactByNumber(const Bstrlib::BString &number);
    boost::intrusive_ptr<PoomContact> PickContact(bool chooseNumber);
    void SaveNumberToContact(const Bstrlib::BString &number);

    const std::shared_ptr<platform::pim::ContactStore> &GetStore() const { return m_store; }
    bool HasCachedFavourites() const { return static_cast<bool>(m_favourites); }

    lodrin::detail::ILuaEvent &GetOnContactChanged() { return OnContactChanged; }
    lodrin::detail::ILuaEvent &GetOnContactCreated() { return OnContactCreated; }
    lodrin::detail::ILuaEvent &GetOnContactDeleted() { return OnContactDeleted; }

    lodrin::event<void(PoomContact *)> OnContactChanged;
    lodrin::event<void(PoomContact *)> OnContactCreated;
    lodrin::event<void(DeletedContactId)> OnContactDeleted;

    static void *s_pvSwigType;

    ~PoomDatabase();

private:
    PoomDatabase();
    void InitializePoom();
    void RegisterNamedProperty(ContactPropertyID entry, std::uint16_t typeCode);
    void OnStoreChange(int kind, std::int32_t oid);

    std::recursive_mutex m_mutex;
    std::shared_ptr<platform::pim::ContactStore> m_store;
    std::shared_ptr<platform::pim::ContactQuery> m_favourites;
    int m_listener = 0;
    std::uint32_t m_dispatchId = 0;
    std::shared_ptr<bool> m_alive;
};

} // namespace Trelin::services::contacts

