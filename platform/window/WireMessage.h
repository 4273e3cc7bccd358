#pragma once
// One request or reply between the window layers of two processes: a 32-bit kind, a
// 32-bit length and that many bytes of fields. Readers check every length against
// what is left, so a hostile peer gets a refusal, never an overrun.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window {

class WireMessage {
public:
    // Frames larger than this are refused (a command line is at most 200 kB).
    static constexpr uint32_t kMaxBody = 4u << 20;

    enum Kind : uint32_t {
        Find = 1,
        Send = 2,
        Post = 3,
        Info = 4,
        Show = 5,
        Activate = 6,
        Inject = 7,
        Reply = 100,
    };

    explicit WireMessage(uint32_t kind = 0) : m_kind(kind) {}

    uint32_t GetKind() const { return m_kind; }

    void PutU8(uint8_t value);
    void PutU32(uint32_t value);
    void PutU64(uint64_t value);
    void PutText(std::u16string_view text);
    void PutBytes(const void *data, uint32_t size);

    // Each false when the body has too few bytes left.
    bool GetU8(uint8_t &value);
    bool GetU32(uint32_t &value);
    bool GetU64(uint64_t &value);
    bool GetText(std::u16string &text);
    bool GetBytes(std::vector<uint8_t> &bytes);

    // Whole frames over a stream socket. Write: false when the peer is gone. Read:
    // false on end of stream, a frame over kMaxBody, or no frame within the timeout
    // (ms; UINT32_MAX waits).
    bool Write(int fd) const;
    bool Read(int fd, uint32_t timeoutMs);

private:
    uint32_t m_kind;
    std::vector<uint8_t> m_body;
    size_t m_read = 0;
};

} // namespace platform::window
