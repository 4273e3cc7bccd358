#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::imaging {

// Walks the blocks of a GIF held in memory without decoding it: the logical screen
// from the header, then the place of each frame on it, as far as the bytes go. The
// image library's GIF reader has no header-only pass and allocates whatever these
// fields claim, so the callers judge them here first. Never reads past the data.
class GifWalker {
public:
    struct Frame {
        std::uint32_t left = 0;
        std::uint32_t top = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // Why the walk ended.
    enum class Stop {
        Walking, // not yet
        Trailer, // the trailer block
        End,     // the data ended between two blocks
        Cut,     // the data ended inside a block (a descriptor, a colour table, sub-blocks)
        Unknown, // a byte that starts no block
    };

    GifWalker(const std::uint8_t *data, std::size_t size);

    // False when the data is shorter than the header and the logical screen's fields.
    bool HasScreen() const { return size_ >= kScreenEnd; }
    std::uint32_t ScreenWidth() const { return HasScreen() ? Word(6) : 0; }
    std::uint32_t ScreenHeight() const { return HasScreen() ? Word(8) : 0; }

    // The next frame whose descriptor is whole, past the extensions before it; its
    // data is skipped too, so a frame cut inside its data is still given and the walk
    // then stops as Cut. False once the walk has stopped.
    bool NextFrame(Frame &frame);
    Stop Stopped() const { return stop_; }

private:
    static constexpr std::size_t kScreenEnd = 13;

    std::uint32_t Word(std::size_t at) const { return std::uint32_t(data_[at]) | (std::uint32_t(data_[at + 1]) << 8); }
    // Skips a colour table announced by a packed field; false when it is cut.
    bool SkipColourTable(std::uint8_t packed);
    // Skips sub-blocks up to and including their terminator; false when they are cut.
    bool SkipSubBlocks();

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = kScreenEnd;
    Stop stop_ = Stop::Walking;
};

} // namespace platform::imaging
