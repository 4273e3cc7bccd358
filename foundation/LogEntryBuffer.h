#pragma once
// The growing text of one log entry. Each element holds one UTF-16 unit; the
// buffer doubles when full up to a fixed limit, after which it refuses further
// text (the stream fails and the rest of the entry is dropped).
#include <cstddef>
#include <streambuf>
#include <vector>

#include "foundation/BString.h"

namespace Trelin::Log {

class LogEntryBuffer final : public std::wstreambuf {
public:
    static constexpr std::size_t kInitialCapacity = 32;
    static constexpr std::size_t kMaximumCapacity = 5000000;

    LogEntryBuffer();

    std::size_t Capacity() const noexcept { return m_units.size(); }
    std::size_t Length() const noexcept { return static_cast<std::size_t>(pptr() - pbase()); }
    // The text written so far; characters beyond 16 bits become surrogate pairs.
    Bstrlib::BString Text() const;

protected:
    int_type overflow(int_type unit) override;

private:
    std::vector<wchar_t> m_units;
};

} // namespace Trelin::Log
