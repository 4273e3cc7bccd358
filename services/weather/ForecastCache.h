#pragma once
// The last downloaded forecast of each city, kept in an SQLite file so the weather
// pages can show forecasts without a connection. Entries five days old or older
// are dropped when the cache opens; a file that cannot be opened or purged, or
// whose tables have another layout, is deleted and made afresh. A cache made new
// starts with the device's bundled forecast (ForecastSeed). One per process (the
// download coordinator's), UI thread.
#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "foundation/RefCounted.h"
#include "services/weather/ForecastInfo.h"
#include "services/weather/sqlite3x/connection.h"

namespace Trelin::Services::Weather {

class ForecastCache : public RefCounted {
public:
    // The cache file on the device.
    static constexpr const char16_t *kPath = u"\\Application Data\\Qxv\\databases\\forecast_cache.db";
    // Five days of 100-nanosecond units.
    static constexpr std::int64_t kMaxAge = 4'320'000'000'000LL;

    // Throws sqlite3x::database_error only when even a fresh file cannot be made.
    explicit ForecastCache(boost::intrusive_ptr<Log::IScopedLog> log);
    ~ForecastCache() override;

    // Replaces the city's entry, in one transaction.
    void Store(const boost::intrusive_ptr<ForecastInfo> &forecast);
    // Null when the city has no entry. The points come back in their order, without dates.
    boost::intrusive_ptr<ForecastInfo> GetForecast(const CitiesDatabase::City &city);
    // 0 when the city has no entry (or its download time was not valid).
    std::int64_t GetDownloadTime(const CitiesDatabase::City &city);
    void DeleteForecast(std::int64_t cityId);

private:
    void Open();
    void Purge();
    void StoreSeed();
    void Delete(std::int64_t cityId);

    boost::intrusive_ptr<Log::IScopedLog> m_log;
    sqlite3x::connection m_db;
};

} // namespace Trelin::Services::Weather
