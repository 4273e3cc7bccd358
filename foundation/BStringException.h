#pragma once
#include <exception>
#include <string>
#include <utility>

namespace Bstrlib {

// Thrown by value by every string operation that fails; every message begins "BString::".
class BStringException : public std::exception
{
public:
    explicit BStringException(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

} // namespace Bstrlib
