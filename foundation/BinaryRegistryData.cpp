/*
 * Holds its own copy of a block of bytes and compares blocks by content. Copies go through the
 * Assign that duplicates the bytes, which then hands the new block to the Assign that takes
 * ownership. Moves pass the block on and leave the source with size 0.
 */
#include "foundation/BinaryRegistryData.h"

#include <cstring>
#include <utility>

BinaryRegistryData::BinaryRegistryData(const void *data, std::uint32_t size)
{
    Assign(data, size);
}

BinaryRegistryData::BinaryRegistryData(const BinaryRegistryData &other)
{
    Assign(other.m_data.get(), other.m_size);
}

BinaryRegistryData::BinaryRegistryData(BinaryRegistryData &&other) noexcept
    : m_size(std::exchange(other.m_size, 0)), m_data(std::move(other.m_data))
{
}

BinaryRegistryData &BinaryRegistryData::operator=(const BinaryRegistryData &other)
{
    if (this != &other)
        Assign(other.m_data.get(), other.m_size);
    return *this;
}

BinaryRegistryData &BinaryRegistryData::operator=(BinaryRegistryData &&other) noexcept
{
    if (this != &other) {
        m_size = std::exchange(other.m_size, 0);
        m_data = std::move(other.m_data);
    }
    return *this;
}

// Keeps block and size in step: without a block the size is 0, and a size of 0 drops the block.
void BinaryRegistryData::Assign(std::unique_ptr<std::uint8_t[]> data, std::uint32_t size) noexcept
{
    m_data = size ? std::move(data) : nullptr;
    m_size = m_data ? size : 0;
}

void BinaryRegistryData::Assign(const void *data, std::uint32_t size)
{
    std::unique_ptr<std::uint8_t[]> block;
    // The new block is filled before the old one is released, so data may point into the present
    // block, and a failed allocation changes nothing.
    if (data && size) {
        block.reset(new std::uint8_t[size]);
        std::memcpy(block.get(), data, size);
    }
    Assign(std::move(block), data ? size : 0);
}

bool BinaryRegistryData::operator==(const BinaryRegistryData &other) const noexcept
{
    // Testing the size first keeps memcmp away from the null pointers of empty blocks.
    return m_size == other.m_size && (m_size == 0 || std::memcmp(m_data.get(), other.m_data.get(), m_size) == 0);
}
