#include "services/weather/CitiesDatabase.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "foundation/DebugPrint.h"
#include "foundation/RegistryKey.h"
#include "platform/text/LocaleCollator.h"
#include "platform/text/NonSpacingMarks.h"
#include "platform/text/Utf.h"
#include "services/weather/CitiesConnection.h"
#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/database_error.h"
#include "services/weather/sqlite3x/reader.h"
#include "tavra/include/URL.h"

namespace Trelin::Services::CitiesDatabase {
namespace {

using Bstrlib::BString;

constexpr std::size_t kMappingBuffer = 512;
// Each compared text is cut to this many bytes of UTF-16.
constexpr std::size_t kCollationBytes = 255;

RegistryKey SettingsKey()
{
    return RegistryKey(RegistryKey::RootKey::CurrentUser, BString(u"Software\\Qxv\\Trelin"));
}

const char16_t *OperatorText(database::Operator op)
{
    switch (op) {
    case database::Equals:
        return u"==";
    case database::DoesNotEqual:
        return u"!=";
    case database::Like:
        return u"LIKE";
    case database::LT:
        return u"<";
    case database::GT:
        return u">";
    case database::LTE:
        return u"<=";
    case database::GTE:
        return u">=";
    }
    throw std::runtime_error("Invalid operator.");
}

std::vector<std::int64_t> ReadIds(sqlite3x::command &select)
{
    std::vector<std::int64_t> ids;
    sqlite3x::reader rows = select.executereader();
    while (rows.read())
        ids.push_back(rows.getint64(0));
    return ids;
}

// The letter A to Z (0 to 25) a name begins with in either case, as LIKE matches
// it; 26 for any other beginning.
std::size_t LetterOf(const BString &name)
{
    if (name.length() == 0)
        return 26;
    char16_t lead = name.view().front();
    if (lead >= u'a' && lead <= u'z')
        lead = char16_t(lead - u'a' + u'A');
    return lead >= u'A' && lead <= u'Z' ? static_cast<std::size_t>(lead - u'A') : 26;
}

std::u16string_view Cut(std::u16string_view text)
{
    return text.substr(0, std::min(text.size(), kCollationBytes / 2));
}

// The collation keys of the texts the "sort" collation has seen (by their UTF-8
// bytes, as the database keeps them), shared by the statements of one connection,
// which may run on any thread.
class SortKeys {
public:
    static constexpr std::size_t kMaxKeys = 100000;

    int Compare(std::string_view a, std::string_view b)
    {
        std::lock_guard lock(m_mutex);
        if (m_keys.size() > kMaxKeys)
            m_keys.clear();
        const std::string &first = Key(a);
        const std::string &second = Key(b);
        const int order = first.compare(second);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }

private:
    const std::string &Key(std::string_view text)
    {
        auto found = m_keys.find(text);
        if (found == m_keys.end()) {
            const std::u16string wide = platform::text::FromUtf8(text);
            found = m_keys.emplace(std::string(text), platform::text::SortKey(Cut(wide))).first;
        }
        return found->second;
    }

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::mutex m_mutex;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> m_keys;
};

} // namespace

CitiesDatabase::CitiesDatabase()
    : m_countryLetterIndex(std::make_shared<std::vector<std::int32_t>>()),
      m_cityLetterIndex(std::make_shared<std::vector<std::int32_t>>())
{
    RegistryKey key = SettingsKey();
    std::uint32_t value = 0;
    if (key.GetDWORD(BString(u"Weather_DisableRandomAccess"), value))
        m_disableRandomAccess = value;
}

bool CitiesDatabase::IsOpen()
{
    return CitiesConnection::Get() != nullptr;
}

std::shared_ptr<sqlite3x::connection> CitiesDatabase::Connection()
{
    std::shared_ptr<sqlite3x::connection> connection = CitiesConnection::Get();
    if (!connection)
        throw sqlite3x::database_error("database is not open");
    return connection;
}

bool CitiesDatabase::IsField(const BString &name)
{
    static const char16_t *const kFields[] = {u"id", u"cityName", u"country", u"state", u"accuweatherCode"};
    return std::any_of(std::begin(kFields), std::end(kFields), [&](const char16_t *field) { return name == field; });
}

// g++ 12 takes the release of a result made in this file (reference count in
// the second base) for a delete at an offset into the allocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
void CitiesDatabase::Open()
{
    const lodrin::URL path =
        lodrin::URL::MakeAbsolute(lodrin::URL::GetCurrentModuleUrl(), lodrin::URL(BString(u"qxv\\databases\\cities.db")));
    auto connection = std::make_shared<sqlite3x::connection>();
    connection->open(path.ToString(), platform::sql::OpenMode::ReadOnly);
    platform::sql::CreateTextFunction16(connection->db(), u"stripdiacritics", [](std::u16string_view text) {
        return platform::text::WithoutNonSpacingMarks(text, kMappingBuffer);
    });
    sqlite3x::command tables(*connection, u"select count(*) from sqlite_master where type in ('table', 'view') "
                                          u"and name = 'countries'");
    const bool hasCountries = tables.executeint64().value_or(0) == 1;
    // A sort compares each name many times: its key is made once and kept, up to a bound.
    auto keys = std::make_shared<SortKeys>();
    platform::sql::CreateCollationUtf8(connection->db(), u"sort", [keys](std::string_view a, std::string_view b) {
        return keys->Compare(a, b);
    });
    CitiesConnection::Set(std::move(connection), hasCountries);
    GetCountryList();
    SearchCitiesInCountry(BString(u""), BString(u""));
}
#pragma GCC diagnostic pop

boost::intrusive_ptr<QueryResult> CitiesDatabase::Select(const WhereCondition *where, const SortBy *sort,
                                                         const Limit *limit)
{
    BString sql(u"SELECT id FROM cities");
    std::vector<BString> values;
    BString condition;
    for (const WhereCondition *at = where; at;) {
        if (!IsField(at->GetField()))
            throw std::runtime_error("CitiesDatabase::Select: unknown field");
        // Names are searched with their accents ignored on both sides, as a
        // country's cities are: "zur" finds Zürich, and so does "Zür".
        if (at->GetOperator() == database::Like) {
            condition += u"stripdiacritics(" + at->GetField() + u") LIKE stripdiacritics(?)";
        } else {
            condition += at->GetField();
            condition += u' ';
            condition += OperatorText(at->GetOperator());
            condition += u" ?";
        }
        values.push_back(at->GetValue());
        if (at->GetAndNext()) {
            condition += u" AND ";
            at = at->GetAndNext().get();
        } else if (at->GetOrNext()) {
            condition += u" OR ";
            at = at->GetOrNext().get();
        } else {
            at = nullptr;
        }
    }
    if (condition.length() != 0)
        sql += u" WHERE " + condition;
    if (sort) {
        if (sort->GetField() == u"sortOrder")
            throw std::runtime_error("Sort order should not be sortOrder");
        if (!IsField(sort->GetField()))
            throw std::runtime_error("CitiesDatabase::Select: unknown sort field");
        sql += u" ORDER BY " + sort->GetField();
    }
    if (limit) {
        if (!sort && limit->GetCount() != 1)
            throw std::runtime_error("Don't use a limit without setting a sort order.. it causes undefined results.");
        BString count;
        count.format(u" LIMIT %d", static_cast<int>(limit->GetCount()));
        sql += count;
    }
    DebugPrint(u"%s", static_cast<const char16_t *>(sql));

    std::shared_ptr<sqlite3x::connection> connection = Connection();
    sqlite3x::command select(*connection, sql);
    for (std::size_t i = 0; i < values.size(); ++i)
        select.bind(static_cast<int>(i + 1), values[i]);
    auto ids = std::make_shared<std::vector<std::int64_t>>(ReadIds(select));
    return boost::intrusive_ptr<QueryResult>(new QueryResult(connection, ids));
}

database::DatabaseOperationResult CitiesDatabase::Insert(std::shared_ptr<City>)
{
    return database::InvalidOperation;
}

database::DatabaseOperationResult CitiesDatabase::Update(std::shared_ptr<City>)
{
    return database::InvalidOperation;
}

boost::intrusive_ptr<CountryQueryResult> CitiesDatabase::GetCountryList()
{
    std::shared_ptr<sqlite3x::connection> connection = Connection();
    const bool hasCountries = CitiesConnection::HasCountries();
    sqlite3x::command list(*connection, hasCountries ? u"SELECT id FROM countries;"
                                                     : u"SELECT id FROM cities GROUP BY country order by country "
                                                       u"collate sort;");
    auto ids = std::make_shared<std::vector<std::int64_t>>(ReadIds(list));

    RegistryKey key = SettingsKey();
    BString focus;
    if (key.GetString(BString(u"Weather_Focus"), focus) && focus.length() != 0) {
        sqlite3x::command find(*connection,
                               hasCountries ? u"SELECT id FROM countries where country = ? ORDER BY id DESC limit 1;"
                                            : u"SELECT id FROM cities where country = ? ORDER BY id DESC limit 1;");
        find.bind(1, focus);
        if (const auto id = find.executeint64()) {
            const auto at = std::find(ids->begin(), ids->end(), *id);
            if (at != ids->end())
                m_focusIndex = static_cast<std::int32_t>(at - ids->begin());
        }
    }
    if (m_disableRandomAccess == 0 && m_countryLetterIndex->empty())
        BuildLetterIndex(*m_countryLetterIndex, *ids, nullptr);
    return boost::intrusive_ptr<CountryQueryResult>(new CountryQueryResult(connection, ids, hasCountries));
}

void CitiesDatabase::BuildLetterIndex(std::vector<std::int32_t> &index, const std::vector<std::int64_t> &ids,
                                      const BString *country)
{
    index.clear();
    std::shared_ptr<sqlite3x::connection> connection = Connection();
    // The first entry of each letter A to Z: for a country's cities the one whose
    // name sorts first in plain (binary) order among those beginning with the
    // letter in either case, found in one pass over the country's cities; for
    // the countries the first the table holds.
    std::vector<std::int64_t> first(26, 0);
    std::vector<bool> found(26, false);
    if (country) {
        std::vector<std::string> best(26);
        sqlite3x::command cities(*connection, u"SELECT id, cityName FROM cities WHERE country = ?;");
        cities.bind(1, *country);
        sqlite3x::reader rows = cities.executereader();
        while (rows.read()) {
            const BString name = rows.getstring16(1);
            const std::size_t letter = LetterOf(name);
            if (letter >= 26)
                continue;
            // SQLite's binary order of UTF-8 text is the order of the code points.
            std::string bytes = platform::text::ToUtf8(name.view());
            if (!found[letter] || bytes < best[letter]) {
                found[letter] = true;
                best[letter] = std::move(bytes);
                first[letter] = rows.getint64(0);
            }
        }
    } else {
        // The first country of each letter as a search by the letter finds it (LIKE
        // "X%": the letter in either case), read in one pass: the first the table
        // holds, or without a countries table the cities' first country in plain order.
        const bool hasCountries = CitiesConnection::HasCountries();
        sqlite3x::command countries(*connection, hasCountries ? u"SELECT id, country FROM countries;"
                                                              : u"SELECT id, country FROM cities GROUP BY country "
                                                                u"order by country;");
        sqlite3x::reader rows = countries.executereader();
        while (rows.read()) {
            const std::size_t letter = LetterOf(rows.getstring16(1));
            if (letter < 26 && !found[letter]) {
                found[letter] = true;
                first[letter] = rows.getint64(0);
            }
        }
    }
    std::unordered_map<std::int64_t, std::int32_t> positions;
    positions.reserve(ids.size());
    // The last position of an id, as a search from the end finds it.
    for (std::size_t i = 0; i < ids.size(); ++i)
        positions[ids[i]] = static_cast<std::int32_t>(i);
    for (std::size_t letter = 0; letter < 26; ++letter) {
        const auto at = found[letter] ? positions.find(first[letter]) : positions.end();
        // No entry for the letter (or one outside the list): it repeats the one
        // before, so every letter keeps its place.
        index.push_back(at != positions.end() ? at->second : index.empty() ? 0 : index.back());
    }
}

boost::intrusive_ptr<CountryQueryResult> CitiesDatabase::SearchCountries(const BString &text)
{
    std::shared_ptr<sqlite3x::connection> connection = Connection();
    const bool hasCountries = CitiesConnection::HasCountries();
    // The ids come from the table the result reads its records from. A column
    // compared with LIKE ? is written +column: bare, SQLite would compile the
    // statement again once the text is bound, to see whether an index could serve
    // it, and no index of this database can (LIKE ignores case, the indexes do not).
    sqlite3x::command search(*connection, hasCountries
                                              ? u"SELECT id FROM countries WHERE +country LIKE ?;"
                                              : u"SELECT id FROM cities WHERE +country LIKE ? GROUP BY country;");
    search.bind(1, text + u"%");
    auto ids = std::make_shared<std::vector<std::int64_t>>(ReadIds(search));
    return boost::intrusive_ptr<CountryQueryResult>(new CountryQueryResult(connection, ids, hasCountries));
}

boost::intrusive_ptr<QueryResult> CitiesDatabase::SearchCitiesInCountry(const BString &text, const BString &country)
{
    std::shared_ptr<sqlite3x::connection> connection = Connection();
    // +state: as in SearchCountries, compiled once.
    sqlite3x::command search(*connection, u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) "
                                          u"LIKE ? OR +state LIKE ?) order by cityName collate sort;");
    search.bind(1, country);
    search.bind(2, text + u"%");
    search.bind(3, text + u"%");
    auto ids = std::make_shared<std::vector<std::int64_t>>(ReadIds(search));
    if (m_disableRandomAccess == 0 && country.length() != 0)
        BuildLetterIndex(*m_cityLetterIndex, *ids, &country);
    return boost::intrusive_ptr<QueryResult>(new QueryResult(connection, ids));
}

std::uint16_t CitiesDatabase::GetCountryLetterIndex(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_countryLetterIndex->size())
        return 0;
    return static_cast<std::uint16_t>((*m_countryLetterIndex)[static_cast<std::size_t>(n)]);
}

std::uint16_t CitiesDatabase::GetCityLetterIndex(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_cityLetterIndex->size())
        return 0;
    DebugPrint(u"[InitCityLetterIndex] - GetCityLetterIndex nLetterOrder: (%d)\r\n", n);
    return static_cast<std::uint16_t>((*m_cityLetterIndex)[static_cast<std::size_t>(n)]);
}

} // namespace Trelin::Services::CitiesDatabase
