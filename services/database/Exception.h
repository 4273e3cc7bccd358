#pragma once
// The exception of the service databases: what went wrong (a sentence, or a
// platform result code as "0x%x"), in which method and at which source line.
#include <cstdint>
#include <exception>
#include <string>

#include "foundation/BString.h"

namespace Trelin {

class Exception : public std::exception {
public:
    Exception(std::int32_t resultCode, const char *where, int line);
    Exception(const Bstrlib::BString &message, const char *where, int line);
    Exception(const Exception &other) = default;
    ~Exception() override;

    const Bstrlib::BString &GetMessage() const noexcept { return m_message; }
    const Bstrlib::BString &GetWhere() const noexcept { return m_where; }
    int GetLine() const noexcept { return m_line; }

    // The message, so that a script error or a log line carries it.
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    Bstrlib::BString m_message;
    Bstrlib::BString m_where;
    int m_line;
    std::string m_text;
};

} // namespace Trelin
