#pragma once
// An object that scripts can pass from one page to the next inside a URL.
#include <cstdint>
#include <vector>

namespace Trelin {

class IBinarySerializable {
public:
    virtual ~IBinarySerializable() = default;
    // Fills bytes; returns their number.
    virtual int Serialize(std::vector<std::uint8_t> &bytes) = 0;
    virtual bool Deserialize(const std::vector<std::uint8_t> &bytes) = 0;

    static void *s_pvSwigType;
};

} // namespace Trelin
