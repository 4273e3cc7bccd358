#pragma once
// The most rows a cities search returns, given as decimal text.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Services::CitiesDatabase {

class Limit {
public:
    // Throws "Invalid parameter" unless the text is a non-negative decimal number.
    void SetLimit(const Bstrlib::BString &text);
    const Bstrlib::BString &GetText() const noexcept { return m_text; }
    std::int64_t GetCount() const noexcept { return m_count; }

private:
    Bstrlib::BString m_text;
    std::int64_t m_count = 0;
};

} // namespace Trelin::Services::CitiesDatabase
