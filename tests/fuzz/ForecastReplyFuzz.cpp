// The weather server's forecast reply: parsed into a forecast or refused with
// an exception, never a crash, and no day of the result lacks its kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <vector>

#include "services/weather/ForecastParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The coordinator hands the parser the body with one terminator.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    try {
        const auto info = Trelin::Services::Weather::ForecastParser::Parse(text.data(), nullptr);
        if (!info)
            std::abort();
        for (const auto &point : info->forecast) {
            if (point.type < 1 || point.type > 3)
                std::abort();
            if (point.windDirection < 0 || point.windDirection > 15)
                std::abort();
        }
    } catch (const std::exception &) {
        // Refused: the coordinator fetches again.
    }
    return 0;
}
