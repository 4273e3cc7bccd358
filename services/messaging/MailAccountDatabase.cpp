/*
 * Lists the mail accounts from the message stores MAPI reports. Select calls PopulateAccounts,
 * which reads the table of stores afresh, drops the rows that are no mail account to offer and
 * fills m_accounts; the caller gets a copy of that list. A store named ActiveSync is kept only
 * when ActiveSyncSyncsMail finds in the registry that mail is being synced.
 */
#include "services/messaging/MailAccountDatabase.h"

#include "platform/pim/MessageStore.h"
#include "platform/registry/Registry.h"
#include "platform/text/CaseMapping.h"
#include "services/database/Exception.h"
#include "services/messaging/MailLog.h"

namespace Trelin::database {

namespace pim = platform::pim;
namespace reg = platform::registry;

void *MailAccount::s_pvSwigType = nullptr;
void *MailAccountDatabase::s_pvSwigType = nullptr;

namespace {

constexpr const char *kPopulate = "Trelin::database::MailAccountDatabase::PopulateAccounts";
const std::u16string_view kMailProvider = u"{c6d47067-6e92-480e-b0fc-4ba82182fac7}";

// The names of a key's subkeys; none when it cannot be opened.
std::vector<std::u16string> Subkeys(reg::Registry &registry, reg::Key root, std::u16string_view path)
{
    std::vector<std::u16string> names;
    reg::Key key{};
    if (registry.OpenKey(root, path, reg::KEY_READ, key) != reg::ERROR_SUCCESS)
        return names;
    std::u16string name;
    // The bound ends the loop even if EnumKey goes on succeeding.
    for (std::uint32_t i = 0; registry.EnumKey(key, i, name) == reg::ERROR_SUCCESS && i < 4096; ++i)
        names.push_back(name);
    registry.CloseKey(key);
    return names;
}

bool Enabled(reg::Registry &registry, reg::Key root, const std::u16string &path)
{
    std::uint32_t value = 0;
    // A missing value counts as not enabled.
    return registry.GetDWORD(root, path, u"Enabled", value) == reg::ERROR_SUCCESS && value != 0;
}

// The result: a snapshot that never changes.
class MailAccountResult final : public IQueryResult<MailAccount> {
public:
    explicit MailAccountResult(std::vector<MailAccount> accounts) : m_accounts(std::move(accounts)) {}
    int GetCount() override { return int(m_accounts.size()); }
    const MailAccount *GetItem(int index) override
    {
        // The test for a negative index comes first, as the cast would turn it into a huge one.
        // The pointer is valid while the result is held.
        return index >= 0 && std::size_t(index) < m_accounts.size() ? &m_accounts[std::size_t(index)] : nullptr;
    }

private:
    std::vector<MailAccount> m_accounts;
};

} // namespace

// Two things must hold: an engine of the device has the mail provider enabled, and a partner of
// the user has that same provider enabled. The first loop gathers the providers that pass the
// first test, the second looks for one of them under each partner. Without a registry the answer
// is no.
bool MailAccountDatabase::ActiveSyncSyncsMail()
{
    const auto registry = reg::Registry::Process();
    if (!registry || !registry->IsOpen())
        return false;
    const std::u16string engines = u"System\\ActiveSync\\Engines";
    std::vector<std::u16string> providers;
    for (const auto &engine : Subkeys(*registry, reg::HKEY_LOCAL_MACHINE, engines)) {
        const std::u16string providersPath = engines + u"\\" + engine + u"\\Providers";
        for (const auto &provider : Subkeys(*registry, reg::HKEY_LOCAL_MACHINE, providersPath))
            if (platform::text::EqualNoCase(provider, kMailProvider) &&
                Enabled(*registry, reg::HKEY_LOCAL_MACHINE, providersPath + u"\\" + provider))
                providers.push_back(provider);
    }
    // With no provider enabled on the device, what the partners say cannot matter.
    if (providers.empty())
        return false;
    const std::u16string partners = u"Software\\Microsoft\\ActiveSync\\Partners";
    for (const auto &partner : Subkeys(*registry, reg::HKEY_CURRENT_USER, partners)) {
        const std::u16string partnerPath = partners + u"\\" + partner;
        for (const auto &sub : Subkeys(*registry, reg::HKEY_CURRENT_USER, partnerPath))
            for (const auto &provider : providers)
                if (platform::text::EqualNoCase(sub, provider) &&
                    Enabled(*registry, reg::HKEY_CURRENT_USER, partnerPath + u"\\" + sub))
                    return true;
    }
    return false;
}

void MailAccountDatabase::PopulateAccounts()
{
    // Cleared before anything can throw, so after a failure the list is empty and not out of date.
    m_accounts.clear();
    WriteLog(m_log, 0, u"Initializing MAPI.");
    WriteLog(m_log, 0, u"Logging into MAPI.");
    std::string error;
    auto session = pim::MessageSession::Logon(error);
    if (!session)
        throw Exception(pim::MAPI_E_CALL_FAILED, kPopulate, 117);
    WriteLog(m_log, 0, u"Getting table of MAPI tables.");
    WriteLog(m_log, 0, u"Setting metatable columns.");
    std::vector<pim::PropRow> rows;
    // The order of the columns asked for here fixes the indexes below: row[0] is the name, row[2]
    // the transport provider.
    const std::int32_t rc =
        session->GetStoresTable({pim::PR_DISPLAY_NAME_W, pim::PR_ENTRYID, pim::PR_TRANSPORT_PROVIDER_W}, rows);
    if (rc != pim::S_OK_)
        throw Exception(rc, kPopulate, 122);
    for (const pim::PropRow &row : rows) {
        // A property that could not be read comes with the type PT_ERROR and holds no text to use.
        // Such a row, or one of another size, is logged and passed over; the other rows still
        // count.
        bool invalid = row.size() != 3;
        for (const pim::PropValue &v : row)
            invalid = invalid || pim::PropType(v.tag) == pim::PT_ERROR;
        if (invalid) {
            WriteLog(m_log, 2, u"Found invalid row in CEMAPI table list.");
            continue;
        }
        const Bstrlib::BString name(row[0].value.text);
        const Bstrlib::BString provider(row[2].value.text);
        WriteLog(m_log, 0, Bstrlib::BString(u"Found new CEMAPI table - Name: ") + name + u" Transport Provider: " + provider);
        // Text messages are left out of the mail accounts. The row is logged above all the same.
        if (name == u"SMS")
            continue;
        // The registry is read only for a store of this name, as the test on the left comes first.
        if (name == u"ActiveSync" && !ActiveSyncSyncsMail())
            continue;
        m_accounts.emplace_back(name, provider);
    }
    WriteLog(m_log, 0, u"End of CEMAPI table list.");
}

// The condition and the sort order are not used: every account comes back, in the order of the
// table of stores.
boost::intrusive_ptr<IQueryResult<MailAccount>> MailAccountDatabase::Select(IWhereCondition *, ISortBy *)
{
    PopulateAccounts();
    // The result holds its own copy, so a later Select, which refills m_accounts, does not change
    // a result given out before.
    return boost::intrusive_ptr<IQueryResult<MailAccount>>(new MailAccountResult(m_accounts));
}

} // namespace Trelin::database
