#pragma once
// The device's bundled forecast: a reply in the forecast server's format whose
// root names the city it is for (<weather cityId="194">), written by
// tools/make-cities. A forecast cache made new starts with it, as if it had just
// been downloaded, so the weather pages show that city at once without a server.
// It is outside data: a seed that is too large, malformed, or names no valid
// city is refused with the reason.
#include <cstddef>
#include <string>
#include <string_view>

#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "services/weather/ForecastInfo.h"

namespace Trelin::Services::Weather {

class ForecastSeed {
public:
    static constexpr std::size_t kMaxBytes = 64 * 1024;
    // Beside the cache file.
    static constexpr const char16_t *kPath = u"\\Application Data\\Qxv\\databases\\forecast_seed.xml";

    // The seed's forecast, its city's id set and its download time now; null
    // with the reason in `error`. log may be null.
    static boost::intrusive_ptr<ForecastInfo> Parse(std::string_view text, std::string &error, Log::IScopedLog *log);
    // The same for the seed file of the device; null (error empty) when there is none.
    static boost::intrusive_ptr<ForecastInfo> Read(std::string &error, Log::IScopedLog *log);
};

} // namespace Trelin::Services::Weather
