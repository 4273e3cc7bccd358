#pragma once
// Bytes of a stream property; copies share the buffer.
#include <cstdint>
#include <memory>
#include <vector>

namespace Trelin::services::contacts {

struct ByteArray {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::uint32_t size = 0;

    const std::uint8_t *data() const { return bytes ? bytes->data() : nullptr; }
    static void *s_pvSwigType;
};

} // namespace Trelin::services::contacts
