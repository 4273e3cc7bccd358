#pragma once
// The one owner of a descriptor: it is closed once, when its owner goes, so an
// early return cannot leak it. Move-only. The transfers retry interruptions and
// short counts, so each is written once here; the static forms serve descriptors
// owned elsewhere (standard error, a pooled socket). WriteAll and SendAll only
// call write(2) and send(2), so a crash handler may use them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform::io {

class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.Release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int Get() const noexcept { return m_fd; }
    bool Valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return Valid(); }
    // Gives the descriptor up without closing it.
    int Release() noexcept { return std::exchange(m_fd, -1); }
    // Closes what it holds (once, never retried: Linux frees the number even when
    // close is interrupted) and takes `fd`.
    void Reset(int fd = -1) noexcept;

    // How a read to the end came out.
    enum class ReadEnd {
        End,    // the end came within the limit; `bytes` holds all of it
        Limit,  // there was more than the limit; `bytes` holds the first `limit`
        Failed, // the system refused a read; `bytes` holds what came before it
    };

    // Every byte, whatever count each write takes; false on an error, or on a
    // write that takes nothing.
    bool WriteAll(const void *data, std::size_t size) const noexcept { return WriteAll(m_fd, data, size); }
    static bool WriteAll(int fd, const void *data, std::size_t size) noexcept;
    // The same on a socket, without SIGPIPE when the peer has gone.
    bool SendAll(const void *data, std::size_t size) const noexcept { return SendAll(m_fd, data, size); }
    static bool SendAll(int fd, const void *data, std::size_t size) noexcept;
    // Up to `size` bytes, fewer only at the end: the count, or -1 on an error.
    long ReadUpTo(void *data, std::size_t size) const noexcept { return ReadUpTo(m_fd, data, size); }
    static long ReadUpTo(int fd, void *data, std::size_t size) noexcept;
    // The same at a file's `offset`, leaving its position alone (pread, pwrite).
    static long ReadUpToAt(int fd, void *data, std::size_t size, std::uint64_t offset) noexcept;
    static bool WriteAllAt(int fd, const void *data, std::size_t size, std::uint64_t offset) noexcept;
    // Reads from the current position to the end, keeping at most `limit` bytes.
    // `sizeHint` (a file's size) sizes the first buffer, so a file is read in one go.
    ReadEnd ReadAll(std::string &bytes, std::size_t limit, std::size_t sizeHint = 0) const
    {
        return ReadAll(m_fd, bytes, limit, sizeHint);
    }
    static ReadEnd ReadAll(int fd, std::string &bytes, std::size_t limit, std::size_t sizeHint = 0);

private:
    int m_fd = -1;
};

} // namespace platform::io
