/*
 * Sorts files by extension alone, and tells a moving GIF from a still one by walking its blocks
 * until a second complete image is found.
 */
#include "services/camera_album/MediaKind.h"

#include <cstring>
#include <string>

namespace Trelin::Services::CameraAlbum {

MediaKind GetMediaKind(std::u16string_view path)
{
    const auto dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return KIND_PICTURE;
    // Five characters are enough to keep a longer extension from matching a three-letter one.
    // Names with no known extension count as pictures.
    std::u16string ext(path.substr(dot + 1, 5));
    for (char16_t &c : ext) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (ext == u"wmv")
        return KIND_NOT_LISTED;
    if (ext == u"avi" || ext == u"3gp" || ext == u"mp4" || ext == u"3g2")
        return KIND_VIDEO;
    if (ext == u"gif")
        return KIND_GIF;
    return KIND_PICTURE;
}

namespace {

// Skips data sub-blocks; false when the data runs out.
bool SkipSubBlocks(const std::uint8_t *data, std::size_t size, std::size_t &at)
{
    while (at < size) {
        const std::size_t length = data[at++];
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

} // namespace

bool IsAnimatedGif(const std::uint8_t *data, std::size_t size)
{
    if (!data || size < 13 || (std::memcmp(data, "GIF87a", 6) != 0 && std::memcmp(data, "GIF89a", 6) != 0))
        return false;
    // The signature takes 6 bytes and the screen descriptor 7. A colour table follows if the top
    // bit is set: low bits of 7 give 3 x 256 = 768 bytes, so blocks start at 781.
    std::size_t at = 13;
    const std::uint8_t packed = data[10];
    if (packed & 0x80)
        at += 3u * (1u << ((packed & 7) + 1));
    int images = 0;
    bool control = false;
    std::uint8_t controlSize = 0;
    while (at < size && images < 2) {
        const std::uint8_t block = data[at++];
        if (block == 0x3B)
            break;
        if (block == 0x21) {
            if (at >= size)
                break;
            const std::uint8_t label = data[at++];
            if (label == 0xF9) {
                control = true;
                // Only peeked at: SkipSubBlocks below still has to read this length byte. An image
                // after a control block of a size other than 4 ends the walk.
                controlSize = at < size ? data[at] : 0;
            }
            if (!SkipSubBlocks(data, size, at))
                break;
        } else if (block == 0x2C) {
            if (control && controlSize != 4)
                break;
            control = false;
            if (at + 9 > size)
                break;
            const std::uint8_t local = data[at + 8];
            at += 9;
            if (local & 0x80)
                at += 3u * (1u << ((local & 7) + 1));
            if (at >= size)
                break;
            ++at; // minimum code size
            if (!SkipSubBlocks(data, size, at))
                break;
            // Reached only when the image's data ended properly, so an image cut short is not
            // counted.
            ++images;
        } else {
            break;
        }
    }
    return images >= 2;
}

} // namespace Trelin::Services::CameraAlbum
