/*
 * Moves a single offset from block to block using the lengths stored in the data. The constructor
 * passes the screen's fields and the global colour table, and each NextFrame carries on from where
 * the last one stopped. Once stop_ leaves Walking it does not change again.
 */
#include "platform/imaging/GifWalker.h"

namespace platform::imaging {

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::uint8_t kTrailer = 0x3B;
constexpr std::size_t kDescriptorSize = 10;

} // namespace

GifWalker::GifWalker(const std::uint8_t *data, std::size_t size) : data_(data), size_(data ? size : 0)
{
    if (!HasScreen())
        stop_ = Stop::Cut;
    else if (!SkipColourTable(data_[10]))
        stop_ = Stop::Cut;
}

// The low three bits give the table's size: 0xF7 announces 3 << 8 = 768 bytes. The offset may land
// past the end, which the return value reports.
bool GifWalker::SkipColourTable(std::uint8_t packed)
{
    if (packed & 0x80)
        at_ += std::size_t(3) << ((packed & 7) + 1);
    return at_ <= size_;
}

// A length byte can carry the offset past the end, so it is compared with size_ before each read.
bool GifWalker::SkipSubBlocks()
{
    while (at_ < size_ && data_[at_] != 0)
        at_ += std::size_t(data_[at_]) + 1;
    if (at_ >= size_)
        return false;
    ++at_; // the terminator
    return true;
}

bool GifWalker::NextFrame(Frame &frame)
{
    while (stop_ == Stop::Walking) {
        if (at_ >= size_) {
            stop_ = Stop::End;
            break;
        }
        const std::uint8_t block = data_[at_];
        if (block == kTrailer) {
            stop_ = Stop::Trailer;
        } else if (block == kExtension) {
            // If the introducer is the last byte, this passes the end and SkipSubBlocks reports
            // the cut.
            at_ += 2; // the introducer and the label
            if (!SkipSubBlocks())
                stop_ = Stop::Cut;
        } else if (block == kImageDescriptor) {
            if (size_ - at_ < kDescriptorSize) {
                stop_ = Stop::Cut;
                break;
            }
            frame.left = Word(at_ + 1);
            frame.top = Word(at_ + 3);
            frame.width = Word(at_ + 5);
            frame.height = Word(at_ + 7);
            const std::uint8_t packed = data_[at_ + 9];
            at_ += kDescriptorSize;
            // The colour table, the code size, then the compressed data.
            if (!SkipColourTable(packed) || at_ >= size_ || (++at_, !SkipSubBlocks()))
                stop_ = Stop::Cut;
            return true;
        } else {
            stop_ = Stop::Unknown;
        }
    }
    return false;
}

} // namespace platform::imaging
