#pragma once
// A sink of the shell's log. The listener owns the two strings it receives.
#include <cstdint>

#include <boost/date_time/posix_time/ptime.hpp>

#include "foundation/BString.h"

namespace Trelin::Log {

class ILogListener {
public:
    virtual ~ILogListener() = default;
    virtual void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
                       Bstrlib::BString text) = 0;
};

} // namespace Trelin::Log
