/*
 * Opens the contact store, runs queries, lookups and saves against it, and turns its change
 * notices into events on the UI thread. Instance builds the object through the service registry
 * and runs InitializePoom before handing it out. Select, Insert, Update and Delete share one
 * mutex, and Select keeps the favourites query for reuse. A change arrives on the store's thread,
 * is posted under the dispatch id, and reaches OnStoreChange only while the alive flag is still
 * set.
 */
#include "services/contacts/PoomDatabase.h"

#include "services/common/ServiceRegistry.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/ContactStore.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "services/contacts/ContactsLog.h"
#include "services/contacts/PoomSortBy.h"
#include "services/contacts/PoomWhereCondition.h"
#include "services/database/Exception.h"

#include <exception>

namespace Trelin::services::contacts {

void *PoomDatabase::s_pvSwigType = nullptr;

namespace {

// Writes how long a query took when it returns (not when it throws).
class SelectTimer {
public:
    SelectTimer() : m_start(platform::clock::TickCount()), m_exceptions(std::uncaught_exceptions()) {}
    ~SelectTimer()
    {
        // The count is compared with the one at construction, not with zero, so a query run while
        // another exception is already unwinding still logs its time when it returns normally.
        if (std::uncaught_exceptions() > m_exceptions)
            return;
        if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(0))
            LogLine::Write(log, 0,
                           u"Select took " + LogLine::Number(std::uint32_t(platform::clock::TickCount() - m_start)) +
                               u" to process\n");
    }
    SelectTimer(const SelectTimer &) = delete;
    SelectTimer &operator=(const SelectTimer &) = delete;

private:
    std::uint32_t m_start;
    int m_exceptions;
};

constexpr std::int32_t kStoreUnavailable = static_cast<std::int32_t>(0x80004005u);

} // namespace

PoomDatabase &PoomDatabase::Instance()
{
    // If InitializePoom throws, the unique_ptr frees the half-made object and the registry is
    // given nothing.
    return Services::ServiceRegistry::Current().Get<PoomDatabase>([] {
        std::unique_ptr<PoomDatabase> made(new PoomDatabase);
        made->InitializePoom();
        return made;
    });
}

void PoomDatabase::DestroyInstance() { Services::ServiceRegistry::Current().End<PoomDatabase>(); }

PoomDatabase::PoomDatabase() : m_alive(std::make_shared<bool>(true)) {}

// The order matters: the flag goes down, then the listener is removed so that nothing new is
// posted, then the queued tasks are cancelled. Cancelling before the removal would let the store's
// thread post another task afterwards.
PoomDatabase::~PoomDatabase()
{
    *m_alive = false;
    if (m_store && m_listener)
        m_store->RemoveListener(m_listener);
    if (CThreadDispatcher *ui = CThreadDispatcher::Find())
        ui->CancelAll(m_dispatchId);
    m_favourites.reset();
}

void PoomDatabase::InitializePoom()
{
    std::string error;
    m_store = platform::pim::ContactStore::Open(error);
    if (!m_store)
        throw Exception(kStoreUnavailable, "Trelin::services::contacts::PoomDatabase::InitializePoom", 294);
    RegisterNamedProperty(QxvFavorite, TypeBool);
    RegisterNamedProperty(DefaultContactMethodID, TypeUnsignedLong);
    if (CThreadDispatcher *ui = CThreadDispatcher::Find()) {
        m_dispatchId = ui->NewDispatchId();
    }
    // The store calls on its own thread; the events fire on the UI thread.
    std::weak_ptr<bool> alive = m_alive;
    // The id and the weak flag are captured by value, so the store's thread does not have to read
    // them from this object.
    const std::uint32_t dispatchId = m_dispatchId;
    // The store ends on the UI thread too: while the flag lives, so does the store.
    m_listener = m_store->AddListener([this, alive, dispatchId](platform::pim::ChangeKind kind, std::int32_t oid) {
        // Looked up for each change, since the dispatcher may come or go; without one the change
        // is dropped.
        CThreadDispatcher *ui = CThreadDispatcher::Find();
        if (!ui)
            return;
        ui->Post(dispatchId, [this, alive, kind, oid] {
            // `this` is touched only after the flag confirms that the database still exists. A
            // weak pointer is used so that a waiting task does not keep the flag alive by itself.
            auto flag = alive.lock();
            if (flag && *flag)
                OnStoreChange(int(kind), oid);
        });
    });
}

// Writes the id into the shared property table, so it has to run before anything uses the
// propertyId of these entries.
void PoomDatabase::RegisterNamedProperty(ContactPropertyID entry, std::uint16_t typeCode)
{
    std::lock_guard lock(m_mutex);
    ContactPropertyEntry &e = GetContactPropertyEntry(entry);
    // Named properties get ids above the published range, with their type in the low bits.
    const std::uint32_t slot = entry == QxvFavorite ? 1 : 2;
    // QxvFavorite takes slot 1, which gives 0x80010000 combined with the type code; any other
    // entry takes slot 2 and 0x80020000. A third named property needs a slot of its own, or two
    // would share an id when their types match.
    e.propertyId = ((0x8000u + slot) << 16) | typeCode;
    if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(0))
        LogLine::Write(log, 0,
                       u"Created an ID for " + std::u16string(e.name.view()) + u" (" + LogLine::Number(e.propertyId) +
                           u")\n");
}

// Runs on the UI thread some time after the change, so the contact may be gone by then; a Created
// or Changed notice is then dropped. Deleted passes on only the id, as there is no record left to
// load.
void PoomDatabase::OnStoreChange(int kind, std::int32_t oid)
{
    // The contact handed to handlers is held here until they return; a script
    // handler's object takes a reference of its own.
    boost::intrusive_ptr<PoomContact> contact = GetContactByID(oid);
    switch (platform::pim::ChangeKind(kind)) {
    case platform::pim::ChangeKind::Created:
        if (contact)
            OnContactCreated.invoke(contact.get());
        break;
    case platform::pim::ChangeKind::Deleted:
        OnContactDeleted.invoke(DeletedContactId{oid});
        break;
    case platform::pim::ChangeKind::Changed:
        if (contact)
            OnContactChanged.invoke(contact.get());
        break;
    }
}

// A condition of a foreign type throws, while a malformed one or a query the store refuses is
// logged and gives a result without a collection. Callers therefore get a non-null result whenever
// this returns.
boost::intrusive_ptr<database::IQueryResult<PoomContact>> PoomDatabase::Select(database::IWhereCondition *where,
                                                                               database::ISortBy *sort)
{
    std::lock_guard lock(m_mutex);
    const SelectTimer timer;
    Bstrlib::BString restriction;
    if (where) {
        auto *contactWhere = dynamic_cast<PoomWhereCondition *>(where);
        if (!contactWhere)
            throw Exception(Bstrlib::BString(u"Not a contact condition."), "Trelin::services::contacts::PoomDatabase::Select", 74);
        restriction = contactWhere->GetConditionString();
        if (!contactWhere->IsWellFormed()) {
            ContactsLog::Write(3, u"Select refused a condition on an unknown field or with a quote in its text\n");
            return boost::intrusive_ptr<PoomQueryResult>(new PoomQueryResult);
        }
    }
    // The favourites query is recognised by its text: the same condition is built here and
    // compared, so it is found whichever caller assembled it.
    PoomWhereCondition favourites;
    favourites.SetCondition(GetContactPropertyEntry(QxvFavorite).name, database::Equals, true);
    const bool isFavourites = where && restriction == favourites.GetConditionString();

    boost::intrusive_ptr<PoomQueryResult> result(new PoomQueryResult);
    if (isFavourites && m_favourites) {
        result->SetCollection(m_favourites);
        return result;
    }
    std::string error;
    std::u16string sortText;
    bool descending = false;
    if (sort) {
        sortText = std::u16string(sort->GetSortText().view());
        descending = sort->GetDirection() == database::Descending;
    }
    std::shared_ptr<platform::pim::ContactQuery> collection =
        m_store->Query(restriction.view(), sortText, descending, error);
    if (!collection) {
        // A refused restriction or sort is reported and matches nothing: the
        // query never runs unrestricted, and nothing is cached.
        if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(3))
            LogLine::Write(log, 3, u"Select refused the query: " + platform::text::FromUtf8(error) + u"\n");
        return result;
    }
    // Reached only after the store accepted the query, so a refused one is tried afresh next time.
    if (isFavourites)
        m_favourites = collection;
    result->SetCollection(collection);
    return result;
}

// Saves under id 0 even if the contact already has an id, and the contact then takes over the id
// of that save. Only properties still marked as modified are written. E_FAIL_, which
// SaveProperties returns for a property without a writable field, becomes BadField.
database::DatabaseOperationResult PoomDatabase::Insert(PoomContact *contact)
{
    if (!contact)
        return database::InvalidOperation;
    std::lock_guard lock(m_mutex);
    const PoomItem fresh;
    const std::int32_t hr = contact->SaveProperties(&fresh);
    if (hr >= 0)
        return database::Success;
    return hr == platform::pim::E_FAIL_ ? database::BadField : database::Unknown;
}

// A contact with an item but no pending changes succeeds without a store call; a detached contact
// gives Unknown.
database::DatabaseOperationResult PoomDatabase::Update(PoomContact *contact)
{
    if (!contact)
        return database::InvalidOperation;
    std::lock_guard lock(m_mutex);
    return contact->SaveProperties(nullptr) >= 0 ? database::Success : database::Unknown;
}

database::DatabaseOperationResult PoomDatabase::Delete(PoomContact *contact)
{
    if (!contact)
        return database::InvalidOperation;
    std::lock_guard lock(m_mutex);
    if (!contact->HasItem() || contact->GetOid() == 0)
        return database::DoesNotExist;
    // Detach follows because it clears the id needed here. It runs after a failed delete too, so
    // the object cannot write to that record any more.
    const std::int32_t hr = m_store->Delete(contact->GetOid());
    contact->Detach();
    if (hr >= 0)
        return database::Success;
    return hr == platform::pim::E_INVALIDARG_ ? database::DoesNotExist : database::Unknown;
}

// Makes a new object on each call. Two contacts for the same id have separate caches, so a change
// saved through one does not show in values the other has already read.
boost::intrusive_ptr<PoomContact> PoomDatabase::GetContactByID(std::int32_t oid)
{
    if (oid <= 0 || !m_store->Exists(oid))
        return nullptr;
    const PoomItem item{oid};
    return boost::intrusive_ptr<PoomContact>(new PoomContact(&item));
}

boost::intrusive_ptr<PoomContact> PoomDatabase::GetContactByNumber(const Bstrlib::BString &number)
{
    const std::int32_t oid = m_store->FindByNumber(number.view());
    // Zero means that no contact has the number.
    return oid ? GetContactByID(oid) : nullptr;
}

boost::intrusive_ptr<PoomContact> PoomDatabase::PickContact(bool)
{
    // The device has no contact chooser: the user always cancels.
    platform::phone::Record("contact-chooser");
    return nullptr;
}

void PoomDatabase::SaveNumberToContact(const Bstrlib::BString &number)
{
    platform::phone::Record("save-number-to-contact " + platform::text::ToUtf8(number.view()));
}

} // namespace Trelin::services::contacts
