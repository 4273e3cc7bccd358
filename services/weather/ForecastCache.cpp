/*
 * Keeps forecasts in two SQLite tables that share cityId: one row per city for the download time
 * and current conditions, and one row per forecast period. The constructor opens the file, checks
 * its layout and drops old entries, and starts over with a new file when SQLite reports an error;
 * the other methods then work on the same connection, m_db. Rows are written and read by column
 * position, so the table definitions, the column lists in Open, the bind numbers and the read
 * indexes have to change together.
 */
#include "services/weather/ForecastCache.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/fs/ReplacementFile.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "services/weather/ForecastSeed.h"
#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/database_error.h"
#include "services/weather/sqlite3x/reader.h"
#include "services/weather/sqlite3x/transaction.h"
#include "tavra/include/Path.h"

namespace Trelin::Services::Weather {
namespace {

constexpr const char16_t *kCreateForecasts =
    u"create table if not exists forecasts(                           cityId INTEGER PRIMARY KEY,          "
    u"                 downloadTime INTEGER NOT NULL,                           currentConditionIcon INTEGER,   "
    u"                        currentCondition INTEGER,                           currentTemperatureC INTEGER,    "
    u"                       currentTemperatureF INTEGER                           );";
// This table has no key, so it would accept the same points twice: Store relies on deleting the
// old rows first. A point's date has no column and is not kept.
constexpr const char16_t *kCreatePoints =
    u"create table if not exists forecastPoints(                   cityId INTEGER NOT NULL,                   "
    u"type INTEGER NOT NULL,                   dayOfWeek TEXT,                   conditionIcon INTEGER NOT NULL,     "
    u"              condition TEXT,                   highC INTEGER,                   highF INTEGER,             "
    u"      lowC INTEGER,                   lowF INTEGER,                   windDirection INTEGER,                   "
    u"windSpeedKPH INTEGER,                   windSpeedMPH INTEGER,                   UVIndex INTEGER,            "
    u"        sortOrder INTEGER                   );";

// The columns of a table, in order. A file of another layout (an older or newer
// version's) would fail every read or store: it counts as one that cannot be
// opened, and is made afresh.
void CheckColumns(sqlite3x::connection &db, const char16_t *table, std::initializer_list<std::u16string_view> columns)
{
    // SQLite ignores ASCII case in column names, so uvindex and UVIndex count as the same column
    // here too.
    const auto same = [](std::u16string_view a, std::u16string_view b) {
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
    };
    sqlite3x::command info(db, Bstrlib::BString(u"PRAGMA table_info(") + table + u");");
    sqlite3x::reader rows = info.executereader();
    auto expected = columns.begin();
    for (; rows.read(); ++expected) {
        // Column 1 of a table_info row is the column's name. With six names expected, a seventh
        // row finds the list at its end and throws here; a table with only five ends the loop
        // early and is caught by the check after it.
        if (expected == columns.end() || !same(rows.getstring16(1).view(), *expected))
            throw sqlite3x::database_error("the forecast cache has another layout");
    }
    if (expected != columns.end())
        throw sqlite3x::database_error("the forecast cache has another layout");
}

} // namespace

ForecastCache::ForecastCache(boost::intrusive_ptr<Log::IScopedLog> log) : m_log(std::move(log))
{
    // The folder of the cache file, made when missing.
    CreateDirectoryRecursive(kPath);
    // Asked before Open, because opening creates the file and PathExists would then answer true
    // for a new cache as well.
    bool made = !platform::fs::PathExists(kPath);
    try {
        Open();
        Purge();
    } catch (const sqlite3x::database_error &e) {
        LogLine::Write(m_log, 3,
                       u"ERROR FROM SQLITE WHILE ACCESSING FORECAST CACHE: " + platform::text::FromUtf8(e.what()));
        // The connection has to let go of the file before it can be removed. The Open that follows
        // stands outside the try, so a second failure leaves the constructor as an exception.
        // Purge is not repeated, as the new tables are empty.
        m_db.close();
        platform::fs::RemoveFile(kPath);
        Open();
        made = true;
        LogLine::Write(m_log, 3, u"Deleted and reinitialized cache -- everything looks okay now.");
    }
    // Comes after Purge, so a bundled forecast older than five days is not dropped at once; the
    // next opening applies the age limit to it.
    if (made)
        StoreSeed();
}

void ForecastCache::StoreSeed()
{
    std::string error;
    const boost::intrusive_ptr<ForecastInfo> seed = ForecastSeed::Read(error, m_log.get());
    if (!seed) {
        if (!error.empty())
            LogLine::Write(m_log, 3, u"The bundled forecast is left out: " + platform::text::FromUtf8(error));
        return;
    }
    // A seed that cannot be stored leaves the cache empty but usable, because the exception stops
    // here and does not fail the constructor.
    try {
        Store(seed);
    } catch (const sqlite3x::database_error &e) {
        LogLine::Write(m_log, 3, u"The bundled forecast could not be stored: " + platform::text::FromUtf8(e.what()));
    }
}

ForecastCache::~ForecastCache()
{
    m_db.close();
}

void ForecastCache::Open()
{
    m_db.open(kPath);
    // Turns an open that failed without throwing into the exception the constructor recovers from.
    if (!m_db.isopen())
        throw sqlite3x::database_error("database is not open");
    m_db.setbusytimeout(1000);
    m_db.executenonquery(kCreateForecasts);
    m_db.executenonquery(kCreatePoints);
    // The create statements leave an existing table as it is, whatever its columns, so the layout
    // needs its own check. The names stand in table order because Store and GetForecast address
    // columns by number.
    CheckColumns(m_db, u"forecasts",
                 {u"cityId", u"downloadTime", u"currentConditionIcon", u"currentCondition", u"currentTemperatureC",
                  u"currentTemperatureF"});
    CheckColumns(m_db, u"forecastPoints",
                 {u"cityId", u"type", u"dayOfWeek", u"conditionIcon", u"condition", u"highC", u"highF", u"lowC",
                  u"lowF", u"windDirection", u"windSpeedKPH", u"windSpeedMPH", u"UVIndex", u"sortOrder"});
}

void ForecastCache::Purge()
{
    // 5 days x 86,400 seconds x 10,000,000 units gives the 4,320,000,000,000 of kMaxAge. The query
    // includes the cutoff itself, so an entry exactly five days old goes too.
    const std::int64_t cutoff = static_cast<std::int64_t>(Time::GetNow().ToFileTime()) - kMaxAge;
    // The ids are collected first, and the inner block closes the reader, so no query is still
    // reading the table while its rows are deleted.
    std::vector<std::int64_t> old;
    {
        sqlite3x::command select(m_db, u"SELECT cityId FROM forecasts WHERE downloadTime <= ?;");
        select.bind(1, cutoff);
        sqlite3x::reader rows = select.executereader();
        while (rows.read())
            old.push_back(rows.getint64(0));
    }
    for (std::int64_t id : old)
        DeleteForecast(id);
}

// Clears the city from both tables without a transaction of its own, because SQLite does not nest
// BEGIN: the callers, Store and DeleteForecast, already hold one. A city without rows is no error.
void ForecastCache::Delete(std::int64_t cityId)
{
    sqlite3x::command forecasts(m_db, u"DELETE FROM forecasts WHERE cityId = ?;");
    forecasts.bind(1, cityId);
    forecasts.executenonquery();
    sqlite3x::command points(m_db, u"DELETE FROM forecastPoints WHERE cityId = ?;");
    points.bind(1, cityId);
    points.executenonquery();
}

void ForecastCache::DeleteForecast(std::int64_t cityId)
{
    sqlite3x::transaction guard(m_db);
    Delete(cityId);
    guard.commit();
}

void ForecastCache::Store(const boost::intrusive_ptr<ForecastInfo> &forecast)
{
    // A null forecast leaves the cache untouched. The caller has to fill in info.city beforehand,
    // since its id is the key: two forecasts left at id 0 would replace each other.
    if (!forecast)
        return;
    const ForecastInfo &info = *forecast;
    // The old entry goes and the new one comes in one step: a failure keeps the old one.
    sqlite3x::transaction guard(m_db);
    Delete(info.city.id);
    {
        // Values go in by position. Bind numbers start at 1 and the reader's columns at 0, so bind
        // 4 here comes back as getstring16(3) in GetForecast.
        sqlite3x::command insert(m_db, u"INSERT INTO forecasts VALUES(?,?,?,?,?,?);");
        insert.bind(1, info.city.id);
        // The column is NOT NULL, so a time that is not valid is stored as 0.
        insert.bind(2, static_cast<std::int64_t>(info.lastUpdate.IsValid() ? info.lastUpdate.ToFileTime() : 0));
        insert.bind(3, static_cast<std::int64_t>(info.currentConditions.condition));
        insert.bind(4, info.currentConditions.conditionString);
        insert.bind(5, static_cast<std::int64_t>(info.currentConditions.temperatureC));
        insert.bind(6, static_cast<std::int64_t>(info.currentConditions.temperatureF));
        insert.executenonquery();
    }
    sqlite3x::command insert(m_db, u"INSERT INTO forecastPoints VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
    // Numbers the points 0, 1, 2 and so on in list order. GetForecast sorts by this, as SQLite
    // promises no row order without ORDER BY.
    std::int64_t order = 0;
    for (const ForecastPoint &point : info.forecast) {
        insert.bind(1, info.city.id);
        insert.bind(2, static_cast<std::int64_t>(point.type));
        insert.bind(3, point.dayOfWeek);
        insert.bind(4, static_cast<std::int64_t>(point.condition));
        insert.bind(5, point.conditionString);
        insert.bind(6, static_cast<std::int64_t>(point.highC));
        insert.bind(7, static_cast<std::int64_t>(point.highF));
        insert.bind(8, static_cast<std::int64_t>(point.lowC));
        insert.bind(9, static_cast<std::int64_t>(point.lowF));
        insert.bind(10, static_cast<std::int64_t>(point.windDirection));
        insert.bind(11, static_cast<std::int64_t>(point.windSpeedKPH));
        insert.bind(12, static_cast<std::int64_t>(point.windSpeedMPH));
        insert.bind(13, static_cast<std::int64_t>(point.UVIndex));
        insert.bind(14, order++);
        insert.executenonquery();
    }
    guard.commit();
}

std::int64_t ForecastCache::GetDownloadTime(const CitiesDatabase::City &city)
{
    sqlite3x::command select(m_db, u"SELECT downloadTime FROM forecasts WHERE cityId = ? LIMIT 1;");
    select.bind(1, city.id);
    return select.executeint64().value_or(0);
}

boost::intrusive_ptr<ForecastInfo> ForecastCache::GetForecast(const CitiesDatabase::City &city)
{
    std::uint32_t started = platform::clock::TickCount();
    boost::intrusive_ptr<ForecastInfo> info;
    {
        sqlite3x::command select(m_db, u"SELECT * FROM forecasts WHERE cityId = ? LIMIT 1;");
        select.bind(1, city.id);
        sqlite3x::reader row = select.executereader();
        if (!row.read()) {
            LogLine::Write(m_log, 0,
                           u"Could not find forecase in database.  This is likely due to a clearcache or deletion "
                           u"of the entry from the database");
            return nullptr;
        }
        info = new ForecastInfo();
        // The tables hold only the city's id, so the rest of the record comes from the caller.
        info->city = city;
        info->lastUpdate = Time::FromFileTime(static_cast<std::uint64_t>(row.getint64(1)));
        info->currentConditions.condition = row.getint(2);
        info->currentConditions.conditionString = row.getstring16(3);
        info->currentConditions.temperatureC = row.getint(4);
        info->currentConditions.temperatureF = row.getint(5);
    }
    LogLine::Write(m_log, 1, u"First read: " + LogLine::Number(platform::clock::TickCount() - started));

    started = platform::clock::TickCount();
    // Columns follow kCreatePoints, from cityId at 0 to sortOrder at 13; these two serve the query
    // and are not copied. A city without points gets an empty list, not null.
    sqlite3x::command select(m_db, u"SELECT * FROM forecastPoints WHERE cityId = ? ORDER BY sortOrder;");
    select.bind(1, city.id);
    sqlite3x::reader rows = select.executereader();
    while (rows.read()) {
        ForecastPoint point;
        point.type = rows.getint(1);
        point.dayOfWeek = rows.getstring16(2);
        point.condition = rows.getint(3);
        point.conditionString = rows.getstring16(4);
        point.highC = rows.getint(5);
        point.highF = rows.getint(6);
        point.lowC = rows.getint(7);
        point.lowF = rows.getint(8);
        point.windDirection = rows.getint(9);
        point.windSpeedKPH = rows.getint(10);
        point.windSpeedMPH = rows.getint(11);
        point.UVIndex = rows.getint(12);
        info->forecast.push_back(point);
    }
    LogLine::Write(m_log, 1, u"Second read: " + LogLine::Number(platform::clock::TickCount() - started));
    return info;
}

} // namespace Trelin::Services::Weather
