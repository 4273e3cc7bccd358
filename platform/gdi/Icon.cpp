/*
 * Turns ICO bytes into an Icon made of a colour plane and a one-or-zero mask. The whole directory
 * is checked first against the real size of the data, so FreeImage is only handed files whose
 * entries agree with their images. One entry is then picked for the wanted size, decoded to 32-bit
 * pixels, and passed as top-down ARGB to the same factory that serves raw pixels. Loading from a
 * path adds only a bounded read in front of this. Failures give a null icon and, where the caller
 * passed a string, a reason.
 */
#include "platform/gdi/Icon.h"

#include "platform/fs/File.h"
#include "platform/imaging/FreeImageLibrary.h"

#include <cstring>

namespace platform::gdi {
namespace {

// Width and height are in pixels, with the directory's 0 already turned into 256. The depth is
// what the directory states, not the bitmap header, and index doubles as FreeImage's page number.
struct Entry {
    int width;
    int height;
    int bits;
    int index;
};

std::uint16_t U16(const std::uint8_t *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t *p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

// Returns false so that a check can report and leave in one statement; a null error is allowed.
bool Fail(std::string *error, const char *reason)
{
    if (error)
        *error = reason;
    return false;
}

// The directory of an ICO file, each entry's data inside the file.
bool ReadDirectory(const std::uint8_t *data, std::size_t size, std::vector<Entry> &entries, std::string *error)
{
    if (size < 6 || U16(data) != 0 || U16(data + 2) != 1)
        return Fail(error, "not an icon file");
    const int count = U16(data + 4);
    // The cap bounds the directory to 6 + 64 * 16 = 1030 bytes.
    if (count < 1 || count > 64)
        return Fail(error, "icon file with no or too many images");
    if (size < 6 + std::size_t(count) * 16)
        return Fail(error, "icon directory cut short");
    for (int i = 0; i < count; ++i) {
        const std::uint8_t *e = data + 6 + i * 16;
        const std::uint32_t bytes = U32(e + 8);
        const std::uint32_t offset = U32(e + 12);
        // Testing offset > size first keeps size - offset from wrapping round. The minimum of 40
        // bytes covers every header field read below, for PNG and bitmap alike. One bad entry
        // rejects the whole file, even if another would have been chosen.
        if (bytes < 40 || offset < 6 + std::uint32_t(count) * 16 || offset > size || bytes > size - offset)
            return Fail(error, "icon image outside the file");
        // A PNG image states its own size; a bitmap one repeats it in its header.
        const std::uint8_t *image = data + offset;
        // The decoder takes an image as PNG only by the whole signature; anything
        // else it reads as a bitmap header, whatever its first bytes.
        const bool png = std::memcmp(image, "\x89PNG\r\n\x1a\n", 8) == 0;
        if (!png && U32(image) != 40)
            return Fail(error, "icon image of an unknown kind");
        const int width = e[0] ? e[0] : 256;
        const int height = e[1] ? e[1] : 256;
        if (png) {
            // The decoder allocates what the PNG header claims: it must be the entry's size.
            auto be32 = [](const std::uint8_t *p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
            // The first PNG chunk follows the 8-byte signature: length at 8, type at 12, then
            // big-endian width at 16 and height at 20.
            if (std::memcmp(image + 12, "IHDR", 4) != 0 || be32(image + 16) != std::uint32_t(width) ||
                be32(image + 20) != std::uint32_t(height))
                return Fail(error, "icon image of another size than its entry");
        } else {
            const std::int32_t dibWidth = std::int32_t(U32(image + 4));
            const std::int32_t dibHeight = std::int32_t(U32(image + 8));
            const int dibBits = U16(image + 14);
            // An icon's bitmap header counts the colour rows and the mask rows together, so a
            // 32x32 image states a height of 64.
            if (dibWidth != width || dibHeight != 2 * height)
                return Fail(error, "icon image of another size than its entry");
            if (dibBits != 1 && dibBits != 4 && dibBits != 8 && dibBits != 24 && dibBits != 32)
                return Fail(error, "icon image of an unknown depth");
            // Rows are padded to 4 bytes. For 32x32 at 4 bits, a colour row is 16 bytes, a mask
            // row 4 and the palette 4 << 4 = 64, so at least 40 + 64 + 20 * 32 = 744 bytes are
            // needed. The 64-bit sums cannot overflow at these sizes.
            const std::uint64_t colourRow = (std::uint64_t(width) * dibBits + 31) / 32 * 4;
            const std::uint64_t maskRow = (std::uint64_t(width) + 31) / 32 * 4;
            const std::uint64_t palette = dibBits <= 8 ? (std::uint64_t(4) << dibBits) : 0;
            if (40 + palette + (colourRow + maskRow) * height > bytes)
                return Fail(error, "icon image cut short");
        }
        entries.push_back({width, height, U16(e + 6), i});
    }
    return true;
}

// Entries must not be empty; ReadDirectory ensures it by refusing a count of 0.
const Entry &Choose(const std::vector<Entry> &entries, int wanted)
{
    const Entry *best = &entries.front();
    auto score = [wanted](const Entry &e) {
        // Exact first, then the smallest larger one, then the largest smaller one.
        if (e.width == wanted)
            return 0;
        // Widths end at 256, so the 1000 ranks smaller images behind larger ones. Wanting 32 from
        // 16, 48 and 256 scores 1016, 16 and 224, and 48 wins.
        return e.width > wanted ? e.width - wanted : 1000 + (wanted - e.width);
    };
    for (const Entry &e : entries) {
        // Between equal widths the deeper image wins; on a full tie the earlier entry stays.
        if (score(e) < score(*best) || (score(e) == score(*best) && e.bits > best->bits))
            best = &e;
    }
    return *best;
}

} // namespace

std::unique_ptr<Icon> Icon::FromArgb(int width, int height, std::vector<std::uint32_t> pixels)
{
    if (width < 1 || height < 1 || pixels.size() != std::size_t(width) * height)
        return nullptr;
    std::unique_ptr<Icon> icon(new Icon(width, height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Alpha is reduced to on or off: 0x7F is masked out, 0x80 is fully drawn. Masked pixels
        // get colour 0, whatever they held.
        const bool transparent = (pixels[i] >> 24) < 0x80;
        icon->m_mask[i] = transparent ? 1 : 0;
        icon->m_colour[i] = transparent ? 0 : (pixels[i] & 0xFFFFFFu);
    }
    return icon;
}

std::unique_ptr<Icon> Icon::FromIcoData(const std::uint8_t *data, std::size_t size, int wantedSize, std::string *error)
{
    if (!data || size > kMaxFileBytes) {
        Fail(error, "icon file too large");
        return nullptr;
    }
    std::vector<Entry> entries;
    if (!ReadDirectory(data, size, entries, error))
        return nullptr;
    const Entry &chosen = Choose(entries, wantedSize);

    // FreeImage reads from the caller's buffer in place, so data must stay valid until
    // CloseMemory.
    FIMEMORY *memory = imaging::FreeImage().OpenMemory(const_cast<BYTE *>(data), DWORD(size));
    if (!memory) {
        Fail(error, "out of memory");
        return nullptr;
    }
    std::unique_ptr<Icon> icon;
    // ICO_MAKEALPHA has the loader turn the icon's mask into alpha, which FromArgb then
    // thresholds.
    if (FIMULTIBITMAP *multi = imaging::FreeImage().LoadMultiBitmapFromMemory(FIF_ICO, memory, ICO_MAKEALPHA)) {
        if (chosen.index < imaging::FreeImage().GetPageCount(multi)) {
            if (FIBITMAP *page = imaging::FreeImage().LockPage(multi, chosen.index)) {
                // Either branch yields a separate bitmap, so argb is unloaded on its own while the
                // page goes back through UnlockPage.
                FIBITMAP *argb = imaging::FreeImage().GetBPP(page) == 32 ? imaging::FreeImage().Clone(page)
                                                                          : imaging::FreeImage().ConvertTo32Bits(page);
                if (argb) {
                    const int width = int(imaging::FreeImage().GetWidth(argb));
                    const int height = int(imaging::FreeImage().GetHeight(argb));
                    // The decoded size is held to the entry's before any pixels are copied.
                    if (width == chosen.width && height == chosen.height) {
                        std::vector<std::uint32_t> pixels(std::size_t(width) * height);
                        for (int y = 0; y < height; ++y) {
                            // FreeImage keeps the bottom row first.
                            const auto *row = reinterpret_cast<const std::uint32_t *>(
                                imaging::FreeImage().GetScanLine(argb, height - 1 - y));
                            std::memcpy(&pixels[std::size_t(y) * width], row, std::size_t(width) * 4);
                        }
                        icon = FromArgb(width, height, std::move(pixels));
                    }
                    imaging::FreeImage().Unload(argb);
                }
                // FALSE says the page was not changed. Release runs inside out: page,
                // multi-bitmap, then the memory stream it reads from.
                imaging::FreeImage().UnlockPage(multi, page, FALSE);
            }
        }
        imaging::FreeImage().CloseMultiBitmap(multi, 0);
    }
    imaging::FreeImage().CloseMemory(memory);
    if (!icon)
        Fail(error, "icon image does not decode");
    return icon;
}

std::unique_ptr<Icon> Icon::FromIcoFile(const std::string &hostPath, int wantedSize, std::string *error)
{
    fs::File file;
    if (!file.OpenHost(hostPath, fs::File::Mode::Read)) {
        Fail(error, "icon file cannot be read");
        return nullptr;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (std::size_t(file.Size()) > kMaxFileBytes) {
        Fail(error, "icon file too large");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(std::size_t(file.Size()));
    // A short read counts as failure, so a partly filled buffer is never parsed.
    if (file.Read(bytes.data(), int(bytes.size())) != int(bytes.size())) {
        Fail(error, "icon file cannot be read");
        return nullptr;
    }
    return FromIcoData(bytes.data(), bytes.size(), wantedSize, error);
}

} // namespace platform::gdi
