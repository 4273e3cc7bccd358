#pragma once
// Writes "category - text" lines to the platform debug output.
#include "foundation/ILogListener.h"

namespace Trelin::Log {

class DebugOutputLogListener final : public ILogListener {
public:
    void Write(boost::posix_time::ptime stamp, std::int32_t level, Bstrlib::BString category,
               Bstrlib::BString text) override;
};

} // namespace Trelin::Log
