#pragma once
// A device file mapped read-only, for readers that look at a whole file at once
// (font tables). Empty when the file cannot be opened or mapped, or is empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::fs {

class MappedFile {
public:
    explicit MappedFile(std::u16string_view cePath);
    // Maps the regular file an open descriptor names; the descriptor stays the
    // caller's (the mapping outlives it).
    explicit MappedFile(int fd);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    const uint8_t *Data() const noexcept { return m_data; }
    size_t Size() const noexcept { return m_size; }

private:
    void Map(int fd);

    const uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

} // namespace platform::fs
