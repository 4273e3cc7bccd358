#pragma once
// Turns the weather server's XML reply into a ForecastInfo. The reply is outside
// data: a malformed or too deeply nested document, or one without its required
// elements, throws (rapidxml::parse_error, or std::runtime_error for no text);
// a day without its required elements is left out. Integer fields a reply does
// not give are 0, for every day afresh.
#include <boost/intrusive_ptr.hpp>

#include "foundation/IScopedLog.h"
#include "services/weather/ForecastInfo.h"

namespace Trelin::Services::Weather {

class ForecastParser {
public:
    // Nesting deeper than this is refused before parsing.
    static constexpr int kMaxNesting = 32;

    // text: NUL-terminated, parsed (and changed) in place. log may be null.
    static boost::intrusive_ptr<ForecastInfo> Parse(char *text, Log::IScopedLog *log);
};

} // namespace Trelin::Services::Weather
