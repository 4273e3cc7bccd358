#pragma once
// Inflates a compressed stream as it arrives, piece by piece: a zlib or gzip stream
// (its own header says which) or raw deflate. What it makes goes to a sink a block
// at a time, so no piece is ever held whole. zlib stays behind this class.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::compress {

class Inflater {
public:
    enum class Format { ZlibOrGzip, RawDeflate };
    enum class Result {
        More,      // every byte given was taken; the stream goes on
        End,       // the stream ended (bytes after its end are left alone)
        DataError, // not a stream of the format
        Failed,    // the sink refused a block, or the inflater is not started
    };
    // Takes each block made; false stops the inflating.
    using Sink = std::function<bool(const char *block, std::size_t size)>;
    static constexpr std::size_t kOutputBlock = 10000;

    Inflater();
    ~Inflater();
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // Starts a new stream, ending one in hand; false when zlib cannot be set up.
    bool Start(Format format);
    void End();
    bool IsActive() const noexcept { return m_active; }
    Result Feed(const char *data, std::size_t size, const Sink &sink);
    // Bytes taken and made since Start.
    std::uint64_t TotalIn() const noexcept;
    std::uint64_t TotalOut() const noexcept;

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    bool m_active = false;
};

} // namespace platform::compress
