#pragma once
// An output stream into a byte buffer it owns: the buffer starts at 32 bytes and
// doubles when full, up to kLimit bytes; a byte beyond that is refused and the
// stream fails. The body is the bytes from Data() for Size() bytes.
#include <cstddef>
#include <ostream>
#include <memory>
#include <streambuf>

namespace Trelin::Services::HTTP {

class MemoryStream : public std::ostream {
public:
    static constexpr std::size_t kLimit = 5'000'000;

    MemoryStream();
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    const char *Data() const noexcept { return m_buffer.Data(); }
    // For readers that parse the body in place.
    char *MutableData() noexcept { return m_buffer.MutableData(); }
    std::size_t Size() const noexcept { return m_buffer.Size(); }
    std::size_t Capacity() const noexcept { return m_buffer.Capacity(); }

private:
    class Buffer : public std::streambuf {
    public:
        Buffer();
        const char *Data() const noexcept { return m_bytes.get(); }
        char *MutableData() noexcept { return m_bytes.get(); }
        std::size_t Size() const noexcept { return static_cast<std::size_t>(pptr() - pbase()); }
        std::size_t Capacity() const noexcept { return m_capacity; }

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char *data, std::streamsize count) override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    private:
        bool Grow();

        // Not zeroed: every byte read was written first.
        std::unique_ptr<char[]> m_bytes;
        std::size_t m_capacity = 32;
    };

    Buffer m_buffer;
};

} // namespace Trelin::Services::HTTP
