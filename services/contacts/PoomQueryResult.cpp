/*
 * Shows a contact query as an indexed list whose contacts are made lazily and cached by position.
 * The database's created, deleted and changed events all lead to Recount; when the raw count
 * differs from the stored one, ResetCache empties the cache and CollectionReset fires. GetCount
 * answers from the stored count, which changes together with the cache.
 */
#include "services/contacts/PoomQueryResult.h"

#include "platform/pim/ContactStore.h"
#include "services/contacts/PoomDatabase.h"
#include "services/database/Exception.h"

namespace Trelin::services::contacts {

void *PoomQueryResult::s_pvSwigType = nullptr;

PoomQueryResult::PoomQueryResult()
{
    PoomDatabase &store = PoomDatabase::Instance();
    store.OnContactCreated.Connect(this, &PoomQueryResult::OnChanged);
    store.OnContactDeleted.Connect(this, &PoomQueryResult::OnCreatedOrDeleted);
    store.OnContactChanged.Connect(this, &PoomQueryResult::OnChanged);
}

// The three calls mirror the constructor's, so that no store event reaches a destroyed result.
PoomQueryResult::~PoomQueryResult()
{
    PoomDatabase &store = PoomDatabase::Instance();
    store.OnContactCreated.Disconnect(this, &PoomQueryResult::OnChanged);
    store.OnContactDeleted.Disconnect(this, &PoomQueryResult::OnCreatedOrDeleted);
    store.OnContactChanged.Disconnect(this, &PoomQueryResult::OnChanged);
}

void PoomQueryResult::SetCollection(std::shared_ptr<platform::pim::ContactQuery> collection)
{
    m_collection = std::move(collection);
    ResetCache();
}

int PoomQueryResult::GetRawCount() { return m_collection ? m_collection->Count() : 0; }

// Every contact the collection held when last counted: a list of people must
// find every person the store holds.
int PoomQueryResult::GetCount()
{
    return m_lastRawCount;
}

void PoomQueryResult::ResetCache()
{
    // Contacts a script still holds keep their own reference and stay valid.
    m_cache.clear();
    // Set before the resize, because GetCount reads it.
    m_lastRawCount = GetRawCount();
    m_cache.resize(size_t(GetCount()));
}

void PoomQueryResult::Recount()
{
    const int before = m_lastRawCount;
    if (GetRawCount() == before)
        return;
    // The cache is rebuilt before the event, so a listener that calls GetCount or GetItem already
    // sees the new state.
    ResetCache();
    CollectionReset.invoke();
}

const PoomContact *PoomQueryResult::GetItem(int index)
{
    if (index < 0 || index >= GetCount() || size_t(index) >= m_cache.size())
        return nullptr;
    auto &entry = m_cache[size_t(index)];
    if (!entry) {
        if (!m_collection)
            throw Exception(Bstrlib::BString(u"Item collection not initialized."),
                            "Trelin::services::contacts::PoomQueryResult::GetItem", 61);
        const std::int32_t oid = m_collection->ItemAt(index);
        // An object id of 0 stands for no contact here, so nothing is made or cached for it.
        if (oid == 0)
            throw Exception(platform::pim::E_INVALIDARG_, "Trelin::services::contacts::PoomQueryResult::GetItem", 67);
        const PoomItem item{oid};
        entry = new PoomContact(&item);
    }
    // Borrowed pointer: the cache holds the reference, so a caller that keeps the contact past a
    // reset needs a reference of its own.
    return entry.get();
}

} // namespace Trelin::services::contacts
