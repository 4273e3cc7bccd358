#pragma once
// The owned copy of a message store entry identifier; copies are deep and two
// identifiers are the same when their bytes are.
#include <cstdint>
#include <vector>

namespace Trelin::database {

class MessageID {
public:
    struct ByteArray {
        std::uint32_t size = 0;
        std::vector<std::uint8_t> bytes;
    };

    MessageID() = default;
    MessageID(std::uint32_t size, const std::uint8_t *bytes) { Init(size, bytes); }
    explicit MessageID(const std::vector<std::uint8_t> &bytes) { Init(std::uint32_t(bytes.size()), bytes.data()); }
    virtual ~MessageID() = default;
    MessageID(const MessageID &) = default;
    MessageID &operator=(const MessageID &) = default;

    virtual ByteArray ToBytes() const { return {GetSize(), m_data}; }
    virtual bool FromBytes(const ByteArray &bytes)
    {
        Init(std::uint32_t(bytes.bytes.size()), bytes.bytes.data());
        return true;
    }

    // Replaces the identifier by a copy of the bytes.
    void Init(std::uint32_t size, const std::uint8_t *bytes)
    {
        m_data.assign(bytes, bytes + (bytes ? size : 0));
    }

    std::uint32_t GetSize() const noexcept { return std::uint32_t(m_data.size()); }
    const std::uint8_t *GetData() const noexcept { return m_data.empty() ? nullptr : m_data.data(); }
    const std::vector<std::uint8_t> &Bytes() const noexcept { return m_data; }
    bool IsEmpty() const noexcept { return m_data.empty(); }
    bool operator==(const MessageID &other) const { return m_data == other.m_data; }

    static void *s_pvSwigType;

private:
    std::vector<std::uint8_t> m_data;
};

} // namespace Trelin::database
