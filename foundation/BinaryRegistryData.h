#pragma once
// A binary registry value: a size in bytes and an owned block of that size
// (none when the size is 0). Copies own copies of the bytes.
#include <cstdint>
#include <memory>

class BinaryRegistryData {
public:
    BinaryRegistryData() noexcept = default;
    BinaryRegistryData(const void *data, std::uint32_t size);
    BinaryRegistryData(const BinaryRegistryData &other);
    BinaryRegistryData(BinaryRegistryData &&other) noexcept;
    BinaryRegistryData &operator=(const BinaryRegistryData &other);
    BinaryRegistryData &operator=(BinaryRegistryData &&other) noexcept;
    ~BinaryRegistryData() = default;

    std::uint32_t GetSize() const noexcept { return m_size; }
    const std::uint8_t *GetData() const noexcept { return m_data.get(); }
    std::uint8_t *GetData() noexcept { return m_data.get(); }

    // Takes the block (of size bytes); the old block is freed.
    void Assign(std::unique_ptr<std::uint8_t[]> data, std::uint32_t size) noexcept;
    void Assign(const void *data, std::uint32_t size);

    bool operator==(const BinaryRegistryData &other) const noexcept;

private:
    std::uint32_t m_size = 0;
    std::unique_ptr<std::uint8_t[]> m_data;
};
