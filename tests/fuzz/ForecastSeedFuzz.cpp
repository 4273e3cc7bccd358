// The device's bundled forecast: taken in as a forecast of a named city, or
// refused with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/weather/ForecastSeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string error;
    const auto info = Trelin::Services::Weather::ForecastSeed::Parse(
        std::string_view(reinterpret_cast<const char *>(data), size), error, nullptr);
    if (info ? (info->city.id <= 0 || !error.empty()) : error.empty())
        std::abort();
    return 0;
}
