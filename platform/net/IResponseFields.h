#pragma once
// What the HTTP library read of the latest response, asked on the transfer thread
// when its header block ends.
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

class IResponseFields {
public:
    virtual ~IResponseFields() = default;
    virtual int StatusCode() const = 0;
    // The first field of that name (letter case ignored), as received; nothing when absent.
    virtual std::optional<std::string> Field(std::string_view name) const = 0;
};

} // namespace platform::net
