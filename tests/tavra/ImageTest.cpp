/*
 * Checks the image class by building a four-colour picture with FreeImage directly, encoding it in
 * memory and handing the bytes to the loader under test, through memory or through a file in a
 * temporary movie folder. Pixels are then read back by saving the image as PNG and decoding that
 * with FreeImage, so most pixel checks also pass through the class's own encoder. With a different
 * colour in each quadrant, a swapped channel, a mirrored axis or a wrong row order shows up at a
 * corner. Failure cases start from an image that already holds a picture, because the width
 * afterwards tells whether it was kept or cleared. FreeImage counts rows from the bottom while the
 * tests count from the top, and the helpers convert between the two.
 */
#include "tavra/include/Image.h"
#include "tavra/include/ImageFormat.h"
#include "tests/support/MovieDocumentFolder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tavra::Image;
using tavra::ImageFormat;

// Channels are int, not bytes, so Near can subtract them and get a negative difference.
struct Pixel {
    int r, g, b;
    bool operator==(const Pixel &) const = default;
};

// Lets a failed comparison print the colours; it sits in Pixel's own namespace so that
// argument-dependent lookup finds it.
std::ostream &operator<<(std::ostream &out, const Pixel &p)
{
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

const Pixel kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Frees bitmaps through the library that allocated them. unique_ptr does not call it for a null
// pointer, so a failed load or conversion can be held in a Bitmap too.
struct BitmapDeleter {
    void operator()(FIBITMAP *bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// A 24-bit picture whose quadrants are red (top-left), green (top-right),
// blue (bottom-left) and white (bottom-right). x and y from the top-left.
Bitmap Quadrants(int width, int height)
{
    Bitmap bitmap(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (int x = 0; x < width; ++x, row += 3) {
            // Integer halves give an odd remainder to the right and lower side. A picture one
            // pixel high has height / 2 equal to 0, so its only row counts as lower and is blue
            // and white.
            const bool right = x >= width / 2, lower = y >= height / 2;
            const Pixel p = lower ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            // The FI_RGBA constants give the byte position of each channel on this platform, which
            // may be blue first or red first.
            row[FI_RGBA_RED] = BYTE(p.r);
            row[FI_RGBA_GREEN] = BYTE(p.g);
            row[FI_RGBA_BLUE] = BYTE(p.b);
        }
    }
    return bitmap;
}

// Returns the encoded file as bytes, or an empty vector when the library cannot save the bitmap in
// that format. The caller keeps ownership of the bitmap.
std::vector<unsigned char> Encode(FIBITMAP *bitmap, FREE_IMAGE_FORMAT format)
{
    std::unique_ptr<FIBITMAP, BitmapDeleter> converted;
    // GIF holds palette images only.
    if (format == FIF_GIF) {
        // The quantised copy belongs to converted, which outlives the save below; only the local
        // pointer is redirected, so the caller's bitmap is untouched.
        converted.reset(FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT));
        bitmap = converted.get();
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    std::vector<unsigned char> bytes;
    if (FreeImage_SaveToMemory(format, bitmap, memory, 0)) {
        BYTE *data = nullptr;
        DWORD size = 0;
        // The pointer obtained here leads into the stream's own buffer, so the bytes must be
        // copied out before the stream is closed.
        FreeImage_AcquireMemory(memory, &data, &size);
        bytes.assign(data, data + size);
    }
    FreeImage_CloseMemory(memory);
    return bytes;
}

void WriteFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a loader opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The image's pixels as they come back through its own encoder.
Bitmap Decode(const Image &image)
{
    unsigned char *data = nullptr;
    unsigned long size = 0;
    if (!image.SaveMemory(&data, &size, ImageFormat::PNG))
        return nullptr;
    // The stream reads straight from data without copying it, so data may be freed only after the
    // stream is closed.
    FIMEMORY *memory = FreeImage_OpenMemory(data, DWORD(size));
    const Bitmap loaded(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
    // Brings every picture to 24 bits, because FreeImage_GetPixelColor does not read palette
    // pictures such as one loaded from a GIF. Alpha is lost here, so a test that cares about it
    // has to decode by itself. The result is null when saving or loading failed.
    Bitmap decoded(loaded ? FreeImage_ConvertTo24Bits(loaded.get()) : nullptr);
    FreeImage_CloseMemory(memory);
    // SaveMemory hands over a buffer that the caller releases with free, not delete.
    std::free(data);
    return decoded;
}

Pixel At(FIBITMAP *bitmap, int x, int y)
{
    RGBQUAD colour{};
    // Turns y from the top into the library's row from the bottom: y 1 in a picture 16 high is row
    // 14. The return value is not looked at, so a pixel that cannot be read comes back as the
    // initial black.
    FreeImage_GetPixelColor(bitmap, unsigned(x), FreeImage_GetHeight(bitmap) - 1 - unsigned(y), &colour);
    return {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
}

// Compares each channel on its own; a tolerance of 0 demands an exact match.
bool Near(const Pixel &a, const Pixel &b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

boost::intrusive_ptr<Image> LoadedQuadrants(int width, int height)
{
    boost::intrusive_ptr<Image> image(new Image);
    std::vector<unsigned char> png = Encode(Quadrants(width, height).get(), FIF_PNG);
    // The non-fatal EXPECT is needed because ASSERT macros work only in functions returning void.
    // After a failure the caller still gets an image, one without the expected picture.
    EXPECT_TRUE(image->LoadMemory(png.data(), png.size()));
    return image;
}

TEST(ImageFormatMap, SystemNumbersMapExplicitlyToTheLibrarysFormats)
{
    const struct {
        int number;
        ImageFormat format;
        FREE_IMAGE_FORMAT library;
    } cases[] = {
        {0, ImageFormat::BMP, FIF_BMP},   {1, ImageFormat::ICO, FIF_ICO}, {2, ImageFormat::JPEG, FIF_JPEG},
        {3, ImageFormat::PNG, FIF_PNG},   {4, ImageFormat::GIF, FIF_GIF},
        {5, ImageFormat::CompressedTexture, FIF_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(tavra::ImageFormatFromNumber(c.number), c.format);
        EXPECT_EQ(tavra::ToFreeImageFormat(c.format), c.library);
        // The compressed texture has no counterpart in the library, and FIF_UNKNOWN does not lead
        // back to it, so the reverse direction is checked for the other five only.
        if (c.library != FIF_UNKNOWN) {
            EXPECT_EQ(tavra::FromFreeImageFormat(c.library), c.format);
        }
    }
    // The first number past the table and a negative one must give an empty optional, not a format
    // cast from the raw number.
    EXPECT_FALSE(tavra::ImageFormatFromNumber(6));
    EXPECT_FALSE(tavra::ImageFormatFromNumber(-1));
    for (FREE_IMAGE_FORMAT other : {FIF_TIFF, FIF_TARGA, FIF_PCX, FIF_UNKNOWN})
        EXPECT_FALSE(tavra::FromFreeImageFormat(other)) << other;
}

TEST(ImageFormatMap, FileNamesAreRecognisedByTheirLastExtension)
{
    // Case does not matter and only the last extension counts, so x.png.txt has no known format. A
    // dot in a directory name must not be taken for an extension, which the path with dir.png
    // checks.
    const struct {
        std::u16string path;
        std::optional<ImageFormat> format;
    } cases[] = {
        {u"\\a\\b.png", ImageFormat::PNG},     {u"B.PNG", ImageFormat::PNG},
        {u"c.jpg", ImageFormat::JPEG},         {u"c.JPEG", ImageFormat::JPEG},
        {u"d.bmp", ImageFormat::BMP},          {u"e.ico", ImageFormat::ICO},
        {u"f.gif", ImageFormat::GIF},          {u"g.qtc", ImageFormat::CompressedTexture},
        {u"g.QTC", ImageFormat::CompressedTexture}, {u"h.tif", std::nullopt},
        {u"noextension", std::nullopt},        {u"\\dir.png\\file", std::nullopt},
        {u"x.png.txt", std::nullopt},          {u"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tavra::ImageFormatFromFileName(c.path), c.format) << std::string(c.path.begin(), c.path.end());
}

TEST(ImageLibrary, StartUpsAreCounted)
{
    // Counts are compared with this starting value rather than with 0, as something else in the
    // process may already be holding the library.
    const int before = tavra::ImageLibraryUsers();
    EXPECT_TRUE(tavra::InitializeImageLibrary());
    EXPECT_TRUE(tavra::InitializeImageLibrary());
    // One of the two start-ups is given back, so the count stays one above the start and the
    // library has to remain loaded.
    tavra::DeinitializeImageLibrary();
    EXPECT_EQ(tavra::ImageLibraryUsers(), before + 1);
    // Still usable between the two shutdowns.
    EXPECT_EQ(LoadedQuadrants(4, 4)->GetWidth(), 4);
    tavra::DeinitializeImageLibrary();
    EXPECT_EQ(tavra::ImageLibraryUsers(), before);
}

// One row per encodable format. The extension has no dot, depth is what the loaded image must
// report, and tolerance is the difference allowed per colour channel.
struct FormatCase {
    const char *name;
    FREE_IMAGE_FORMAT library;
    const char *extension;
    int depth;
    int tolerance; // JPEG is lossy
};

// GIF is expected at 8 bits because Encode turns the picture into a palette image first; the
// others keep the 24 bits of the source.
const FormatCase kFormatCases[] = {
    {"BMP", FIF_BMP, "bmp", 24, 0}, {"ICO", FIF_ICO, "ico", 24, 0},  {"JPEG", FIF_JPEG, "jpg", 24, 40},
    {"PNG", FIF_PNG, "png", 24, 0}, {"GIF", FIF_GIF, "gif", 8, 0},
};

class ImageLoad : public ::testing::TestWithParam<FormatCase> {
protected:
    void ExpectQuadrants(const Image &image)
    {
        const FormatCase &c = GetParam();
        EXPECT_TRUE(image.CanModify());
        EXPECT_EQ(image.GetWidth(), 16);
        EXPECT_EQ(image.GetHeight(), 16);
        EXPECT_EQ(image.GetDepth(), c.depth);
        Bitmap pixels = Decode(image);
        // The assertion keeps a null bitmap from being read below. It leaves only this helper, not
        // the test that called it.
        ASSERT_TRUE(pixels);
        // The samples lie inside the quadrants and not on their borders, where lossy compression
        // mixes neighbouring colours most.
        EXPECT_PRED3(Near, At(pixels.get(), 2, 1), kRed, c.tolerance);
        EXPECT_PRED3(Near, At(pixels.get(), 13, 2), kGreen, c.tolerance);
        EXPECT_PRED3(Near, At(pixels.get(), 3, 12), kBlue, c.tolerance);
        EXPECT_PRED3(Near, At(pixels.get(), 12, 13), kWhite, c.tolerance);
    }

    // Square: icons cannot be otherwise.
    std::vector<unsigned char> m_encoded = Encode(Quadrants(16, 16).get(), GetParam().library);
    // HostPath names a file for the test's own writing, and EnginePath names the same file in the
    // form that LoadFile takes.
    testsupport::MovieDocumentFolder m_folder;
};

TEST_P(ImageLoad, FromMemory)
{
    // Encode reports failure by an empty vector, so this separates an encoder that produced
    // nothing from a loader that refused good data.
    ASSERT_FALSE(m_encoded.empty());
    Image image;
    ASSERT_TRUE(image.LoadMemory(m_encoded.data(), m_encoded.size()));
    ExpectQuadrants(image);
}

TEST_P(ImageLoad, FromFileByExtensionOrContent)
{
    // The first name carries the right extension, the second none and the third an unknown one. In
    // the last two cases the format can only come from the content.
    for (std::string name : {std::string("picture.") + GetParam().extension, std::string("picture"),
                             std::string("picture.dat")}) {
        SCOPED_TRACE(name);
        WriteFile(m_folder.HostPath(name), m_encoded);
        Image image;
        const std::u16string engineName(name.begin(), name.end());
        ASSERT_TRUE(image.LoadFile(Bstrlib::BString(m_folder.EnginePath(engineName))));
        ExpectQuadrants(image);
    }
}

TEST_P(ImageLoad, ReencodesToItsOwnFormat)
{
    const FormatCase &c = GetParam();
    Image image;
    ASSERT_TRUE(image.LoadMemory(m_encoded.data(), m_encoded.size()));
    unsigned char *data = nullptr;
    unsigned long size = 0;
    // The optional may be dereferenced because all five formats in the table map back. GIF
    // succeeds here since the image was loaded with a palette; the same request on a 24-bit image
    // is refused.
    ASSERT_TRUE(image.SaveMemory(&data, &size, *tavra::FromFreeImageFormat(c.library)));
    Image again;
    EXPECT_TRUE(again.LoadMemory(data, size));
    std::free(data);
    EXPECT_EQ(again.GetWidth(), 16);
    EXPECT_EQ(again.GetHeight(), 16);
}

// Names each case after its format instead of its index, so a failing test can be recognised from
// its name.
INSTANTIATE_TEST_SUITE_P(Formats, ImageLoad, ::testing::ValuesIn(kFormatCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The held picture is 4 wide: after a failed load, a width of 4 means it was kept and 0 means it
// was cleared.
class ImageBadInput : public ::testing::Test {
protected:
    // An image that already holds a picture, to see what a failed load leaves.
    boost::intrusive_ptr<Image> m_image = LoadedQuadrants(4, 2);
    testsupport::MovieDocumentFolder m_folder;
};

// Data whose format is not recognised is turned down before the old picture is dropped. This
// differs from damaged data of a known format, which clears the image first.
TEST_F(ImageBadInput, UnrecognisedDataFailsAndLeavesTheImage)
{
    // TIFF is a real picture format that FreeImage can write, but it is not among the formats the
    // image class maps, so it counts as unrecognised.
    std::vector<unsigned char> tiff = Encode(Quadrants(4, 4).get(), FIF_TIFF);
    std::vector<unsigned char> noise(64);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>(i * 37 + 11);
    for (auto *bytes : {&tiff, &noise}) {
        ASSERT_FALSE(bytes->empty());
        EXPECT_FALSE(m_image->LoadMemory(bytes->data(), bytes->size()));
        EXPECT_EQ(m_image->GetWidth(), 4);

        // The tif extension is not a known one, so the name settles nothing and the content is
        // looked at, which is not recognised either.
        WriteFile(m_folder.HostPath("unknown.tif"), *bytes);
        EXPECT_FALSE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(u"unknown.tif"))));
        EXPECT_EQ(m_image->GetWidth(), 4);
    }
    // A null pointer, a length of zero and a missing file without an extension name no format, so
    // they too leave the picture alone.
    EXPECT_FALSE(m_image->LoadMemory(nullptr, 10));
    EXPECT_FALSE(m_image->LoadMemory(noise.data(), 0));
    EXPECT_FALSE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(u"missing"))));
    EXPECT_EQ(m_image->GetWidth(), 4);
}

TEST_F(ImageBadInput, CorruptDataOfAKnownFormatFailsAfterClearing)
{
    for (FREE_IMAGE_FORMAT format : {FIF_PNG, FIF_JPEG, FIF_GIF, FIF_BMP, FIF_ICO}) {
        SCOPED_TRACE(format);
        std::vector<unsigned char> bytes = Encode(Quadrants(32, 32).get(), format);
        // Keep the signature, lose the rest.
        bytes.resize(std::min<std::size_t>(bytes.size(), 24));
        // At most 24 real bytes remain, followed by 8 of filler. For PNG those 24 cover the
        // signature and the IHDR chunk up to its width and height, so the format is recognised and
        // the failure comes later.
        bytes.resize(bytes.size() + 8, 0xee);
        // Each round needs a new picture, because the previous failure cleared the image.
        m_image = LoadedQuadrants(4, 2);
        EXPECT_FALSE(m_image->LoadMemory(bytes.data(), bytes.size()));
        EXPECT_EQ(m_image->GetWidth(), 0);
    }
    // The extension decides the format: a missing file, or one whose content
    // is another format, fails after the image was cleared.
    WriteFile(m_folder.HostPath("wrong.png"), Encode(Quadrants(4, 4).get(), FIF_BMP));
    for (const char16_t *name : {u"wrong.png", u"missing.png"}) {
        m_image = LoadedQuadrants(4, 2);
        EXPECT_FALSE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(name))));
        EXPECT_EQ(m_image->GetWidth(), 0);
    }
}

// Computes the CRC-32 that PNG chunks carry, one bit at a time with the reflected polynomial. The
// register starts with all bits set and is inverted at the end, so empty input gives 0.
std::uint32_t Crc32(const unsigned char *data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low bytes of value with the highest first: 22500 is 0x57E4, so two bytes become 57
// E4. Higher bits that do not fit are dropped.
void PutBe(unsigned char *at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

// A small picture whose header declares other sides: a JPEG's frame, a PNG's IHDR
// (with its check sum made right again).
std::vector<unsigned char> DeclaringSides(FREE_IMAGE_FORMAT format, std::uint32_t width, std::uint32_t height)
{
    std::vector<unsigned char> bytes = Encode(Quadrants(16, 16).get(), format);
    if (format == FIF_PNG) {
        // After the 8-byte signature and the 4-byte chunk length, the type IHDR starts at 12, the
        // width at 16 and the height at 20.
        PutBe(&bytes[16], width, 4);
        PutBe(&bytes[20], height, 4);
        // The check sum covers the 4 type bytes and 13 data bytes, 12 to 28, and is stored at 29.
        // It must be computed after both sides are written, or the header would be refused for its
        // check sum and not for its size.
        PutBe(&bytes[29], Crc32(&bytes[12], 17), 4);
        return bytes;
    }
    // Walks the JPEG segments from just behind the 2-byte start marker. The bound keeps the writes
    // below, which reach at + 8, inside the vector.
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const unsigned marker = bytes[at + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            // A frame segment holds its marker, a 2-byte length and one precision byte before the
            // sides, and the height comes before the width.
            PutBe(&bytes[at + 5], height, 2);
            PutBe(&bytes[at + 7], width, 2);
            return bytes;
        }
        // The stored length includes its own two bytes but not the marker, hence the extra 2: a
        // segment of length 16 at offset 2 leads to offset 20.
        at += 2 + (std::size_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    }
    // Reported as a failure of the test data; the bytes then go back with their real sides.
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// The most memory this process has held since the last reset, in MiB; -1 when
// the system does not say.
long PeakMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

// On Linux, writing 5 to this file lowers the recorded peak to the present usage. False when the
// file cannot be opened, for example on a system without it.
bool ResetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// A photo of 22,500 x 33,300 pixels (3 GB decoded) given as a contact picture or a
// movie's image is refused from its header: no pixel is decoded, nothing large is
// allocated, and the answer comes at once.
TEST_F(ImageBadInput, AHugeSidedPictureIsRefusedFromItsHeader)
{
    for (FREE_IMAGE_FORMAT format : {FIF_JPEG, FIF_PNG}) {
        SCOPED_TRACE(format);
        const std::vector<unsigned char> huge = DeclaringSides(format, 22500, 33300);
        const char16_t *name = format == FIF_JPEG ? u"huge.jpg" : u"huge.png";
        WriteFile(m_folder.HostPath(format == FIF_JPEG ? "huge.jpg" : "huge.png"), huge);
        const bool peakKnown = ResetPeak();
        // Taken after the reset, so that a peak left by earlier tests cannot hide a large
        // allocation made here.
        const long before = PeakMiB();
        const auto start = std::chrono::steady_clock::now();
        std::vector<unsigned char> copy = huge;
        EXPECT_FALSE(m_image->LoadMemory(copy.data(), copy.size()));
        EXPECT_FALSE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(name))));
        // The format is known, so the refusal comes after the old picture was cleared, as it does
        // for damaged data.
        EXPECT_EQ(m_image->GetWidth(), 0);
        // Far beyond a header's reading, far below a decode of 750 million pixels.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // Without a working reset or a readable peak the memory bound would mean nothing, so only
        // the result and the time are checked then.
        if (peakKnown && before >= 0) {
            EXPECT_LT(PeakMiB() - before, 64);
        }
    }
}

// A 32-bit BMP whose header names no alpha keeps its fourth byte as alpha (icons
// drawn by the launcher carry their transparent frame so), stored either way up.
TEST(ImageBitmapAlpha, A32BitBmpKeepsItsFourthByte)
{
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        // BMP numbers are stored with the low byte first, the opposite of PutBe.
        auto le = [](std::vector<unsigned char> &out, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        // 2 x 2, BI_RGB; the top row's left pixel clear, every other opaque.
        std::vector<unsigned char> bmp{'B', 'M'};
        // The file header gives the total size of 70 bytes, a reserved zero and the pixel offset
        // 54, which is 14 bytes of file header plus 40 of info header.
        le(bmp, 54 + 16, 4), le(bmp, 0, 4), le(bmp, 54, 4);
        // Info header: its size, width, height, one plane and 32 bits per pixel. A negative height
        // means that the top row is stored first.
        le(bmp, 40, 4), le(bmp, 2, 4), le(bmp, topDown ? std::uint32_t(-2) : 2u, 4), le(bmp, 1, 2), le(bmp, 32, 2);
        // The six zeros fill the remaining fields, compression among them, where 0 is BI_RGB; no
        // alpha mask is named anywhere.
        for (int i = 0; i < 6; ++i)
            le(bmp, 0, 4);
        // Written low byte first, the bytes are blue, green, red and the fourth: FF 00 00 00 for
        // clear and 00 FF 00 FF for solid.
        const std::uint32_t clear = 0x000000FFu, solid = 0xFF00FF00u; // blue without alpha, opaque green
        const std::uint32_t top[2] = {clear, solid}, bottom[2] = {solid, solid};
        // The rows follow the order the header promises, so both variants describe the same
        // picture and must give the same result.
        for (const std::uint32_t *row : topDown ? std::vector<const std::uint32_t *>{top, bottom}
                                                : std::vector<const std::uint32_t *>{bottom, top})
            le(bmp, row[0], 4), le(bmp, row[1], 4);
        Image image;
        ASSERT_TRUE(image.LoadMemory(bmp.data(), bmp.size()));
        EXPECT_EQ(image.GetDepth(), 32);
        unsigned char *png = nullptr;
        unsigned long size = 0;
        ASSERT_TRUE(image.SaveMemory(&png, &size, ImageFormat::PNG));
        // Decoded here and not through Decode, whose conversion to 24 bits would drop the alpha
        // under test.
        FIMEMORY *memory = FreeImage_OpenMemory(png, DWORD(size));
        Bitmap decoded(FreeImage_LoadFromMemory(FIF_PNG, memory, 0));
        FreeImage_CloseMemory(memory);
        std::free(png);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(FreeImage_GetBPP(decoded.get()), 32u);
        RGBQUAD topLeft{}, topRight{};
        // Row 1 is the upper of the two rows, because the library counts from the bottom.
        FreeImage_GetPixelColor(decoded.get(), 0, 1, &topLeft);
        FreeImage_GetPixelColor(decoded.get(), 1, 1, &topRight);
        // Alpha 0 with blue still 255 shows that the colour under a transparent pixel survives as
        // well.
        EXPECT_EQ(topLeft.rgbReserved, 0);
        EXPECT_EQ(topLeft.rgbBlue, 255);
        EXPECT_EQ(topRight.rgbReserved, 255);
        EXPECT_EQ(topRight.rgbGreen, 255);
    }
}

// A FIFO where a picture is expected (named as one, or without an extension so
// that its content is looked at) is refused at once, not waited on for a writer.
TEST_F(ImageBadInput, AFifoGivenAsAPictureIsRefusedWithoutWaiting)
{
    for (const char *name : {"pipe.png", "pipe.jpg", "pipe"}) {
        SCOPED_TRACE(name);
        const std::string host = m_folder.HostPath(name);
        ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0);
        const std::u16string engineName(name, name + std::strlen(name));
        // The load runs on another thread so that the test can notice a hang. The future's
        // destructor would wait for that thread too, so a blocked open has to be released before
        // leaving.
        auto load = std::async(std::launch::async, [&] {
            Image image;
            return image.LoadFile(Bstrlib::BString(m_folder.EnginePath(engineName.c_str())));
        });
        if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "still waiting on the FIFO";
            // A writer that comes and goes lets the waiting open end.
            const int writer = ::open(host.c_str(), O_WRONLY | O_NONBLOCK);
            // A non-blocking open for writing fails when no reader has the FIFO open, and then
            // there is nothing to close.
            if (writer >= 0)
                ::close(writer);
        }
        EXPECT_FALSE(load.get());
    }
}

// An icon's declared size is read from the bytes there are: a cut file (a contact
// picture cut short) declares nothing and loads nothing, however short it is.
TEST_F(ImageBadInput, AnIconCutAnywhereIsRefused)
{
    const std::vector<unsigned char> icon = Encode(Quadrants(16, 16).get(), FIF_ICO);
    ASSERT_GT(icon.size(), 40u);
    int width = 0, height = 0;
    FIMEMORY *whole = FreeImage_OpenMemory(const_cast<BYTE *>(icon.data()), DWORD(icon.size()));
    // The uncut icon must be accepted first; otherwise a reader that refuses everything would pass
    // the loop below.
    ASSERT_TRUE(tavra::ReadDeclaredSize(FIF_ICO, whole, width, height));
    FreeImage_CloseMemory(whole);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);

    // Covers every cut from a single byte to one byte short of the whole, so each header field and
    // the pixel data are split at every position.
    for (std::size_t length = 1; length < icon.size(); ++length) {
        SCOPED_TRACE(length);
        // Exactly the cut bytes, so that a read past them is a read past a block.
        std::vector<unsigned char> cut(icon.begin(), icon.begin() + std::ptrdiff_t(length));
        FIMEMORY *memory = FreeImage_OpenMemory(cut.data(), DWORD(cut.size()));
        EXPECT_FALSE(tavra::ReadDeclaredSize(FIF_ICO, memory, width, height));
        FreeImage_CloseMemory(memory);
        EXPECT_FALSE(m_image->LoadMemory(cut.data(), cut.size()));
        // Going through a file is slower, so only lengths 31, 128, 225 and so on take that way
        // too.
        if (length % 97 == 31) {
            WriteFile(m_folder.HostPath("cut.ico"), cut);
            EXPECT_FALSE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(u"cut.ico"))));
        }
    }
    // The complete icon still loads into the image that has just been through all the refusals.
    WriteFile(m_folder.HostPath("whole.ico"), icon);
    EXPECT_TRUE(m_image->LoadFile(Bstrlib::BString(m_folder.EnginePath(u"whole.ico"))));
    EXPECT_EQ(m_image->GetWidth(), 16);
}

// An icon's pixels come in the depths icons are made in; any other depth is refused
// before the library reads a row (its reader wrote past its rows for a 12-bit icon).
TEST_F(ImageBadInput, AnIconOfADepthIconsDoNotHaveIsRefused)
{
    const std::vector<unsigned char> icon = Encode(Quadrants(16, 16).get(), FIF_ICO);
    ASSERT_GT(icon.size(), 22u);
    // An icon file starts with a 6-byte directory and a 16-byte entry, whose last four bytes give
    // the offset of the picture, low byte first. The size check above covers these 22 bytes.
    const std::size_t header = std::size_t(icon[6 + 12]) | std::size_t(icon[6 + 13]) << 8 |
                               std::size_t(icon[6 + 14]) << 16 | std::size_t(icon[6 + 15]) << 24;
    ASSERT_LT(header + 16, icon.size());
    for (unsigned bits : {0u, 2u, 7u, 12u, 31u, 33u}) {
        SCOPED_TRACE(bits);
        std::vector<unsigned char> odd = icon;
        // The picture's info header keeps its bit count as 16 bits at offset 14. All tried values
        // are below 256, so the high byte is 0.
        odd[header + 14] = static_cast<unsigned char>(bits);
        odd[header + 15] = 0;
        int width = 0, height = 0;
        FIMEMORY *memory = FreeImage_OpenMemory(odd.data(), DWORD(odd.size()));
        EXPECT_FALSE(tavra::ReadDeclaredSize(FIF_ICO, memory, width, height));
        FreeImage_CloseMemory(memory);
        EXPECT_FALSE(m_image->LoadMemory(odd.data(), odd.size()));
    }
    // The same icon with its depth unchanged loads, so the refusals above come from the depth
    // alone.
    EXPECT_TRUE(m_image->LoadMemory(const_cast<unsigned char *>(icon.data()), icon.size()));
}

TEST(ImageRawPixels, CopiesRowsBottomRowFirst)
{
    // 3 x 2, 24 bits: rows padded to 12 bytes.
    unsigned char pixels[24] = {};
    // Row 0 is the first in memory and the bottom of the picture. Each row starts 12 bytes after
    // the last, so row 1, x 2 lies at byte 18.
    auto set = [&](int row, int x, Pixel p) {
        unsigned char *at = pixels + row * 12 + x * 3;
        at[FI_RGBA_RED] = BYTE(p.r);
        at[FI_RGBA_GREEN] = BYTE(p.g);
        at[FI_RGBA_BLUE] = BYTE(p.b);
    };
    set(0, 0, kBlue);  // bottom-left
    set(1, 2, kGreen); // top-right
    Image image;
    ASSERT_TRUE(image.LoadMemory(pixels, 3, 2, 24));
    EXPECT_TRUE(image.CanModify());
    EXPECT_EQ(image.GetDepth(), 24);
    Bitmap decoded = Decode(image);
    ASSERT_TRUE(decoded);
    // Memory row 0 has to appear at the bottom, which is y 1 here; a loader that took the rows top
    // first would swap the two coloured pixels.
    EXPECT_EQ(At(decoded.get(), 0, 1), kBlue);
    EXPECT_EQ(At(decoded.get(), 2, 0), kGreen);
    EXPECT_EQ(At(decoded.get(), 0, 0), (Pixel{0, 0, 0}));
}

TEST(ImageRawPixels, ABitmapThatCannotBeMadeAnswersFalse)
{
    unsigned char pixels[16] = {};
    Image image;
    // Each call spoils one argument: no pixels, a zero width, a zero height, then depths of 0 and
    // 7 that no bitmap has.
    EXPECT_FALSE(image.LoadMemory(nullptr, 2, 2, 24));
    EXPECT_FALSE(image.LoadMemory(pixels, 0, 2, 24));
    EXPECT_FALSE(image.LoadMemory(pixels, 2, 0, 24));
    EXPECT_FALSE(image.LoadMemory(pixels, 2, 2, 0));
    EXPECT_FALSE(image.LoadMemory(pixels, 2, 2, 7));
    // Far beyond what the library will allocate; the pixels are never read.
    EXPECT_FALSE(image.LoadMemory(pixels, 1 << 20, 1 << 20, 32));
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(ImageEdit, WithoutAModifiableBitmapEveryEditFails)
{
    Image image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetDepth(), 0);
    EXPECT_FALSE(image.CanModify());
    EXPECT_FALSE(image.FlipHorizontal());
    EXPECT_FALSE(image.FlipVertical());
    EXPECT_FALSE(image.Rescale(4, 4, Image::FilterBox));
    EXPECT_FALSE(image.Rescale(4, Image::FilterBox));
    EXPECT_FALSE(image.Crop(0, 0, 1, 1));
    // Unlike the other edits, this one succeeds on an empty image: a side of 0 is its own texture
    // side, so there is nothing to pad.
    EXPECT_TRUE(image.ResizeForTexture());
    unsigned char *data = nullptr;
    unsigned long size = 0;
    EXPECT_FALSE(image.SaveMemory(&data, &size, ImageFormat::PNG));
}

TEST(ImageEdit, CropKeepsTheRectangleFromTheTopLeft)
{
    auto image = LoadedQuadrants(8, 8);
    // The arguments are left, top, right and bottom, with right and bottom exclusive: 4, 0, 8, 4
    // keeps columns 4 to 7 and rows 0 to 3, exactly the green quadrant.
    ASSERT_TRUE(image->Crop(4, 0, 8, 4));
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 4);
    Bitmap pixels = Decode(*image);
    EXPECT_EQ(At(pixels.get(), 0, 0), kGreen);
    EXPECT_EQ(At(pixels.get(), 3, 3), kGreen);

    // On the 4 x 4 picture that is left, these reach past the right edge, have no width, start
    // left of the picture and reach past the bottom. A refused crop changes nothing.
    for (auto [l, t, r, b] : {std::array{0, 0, 5, 1}, std::array{2, 2, 2, 3}, std::array{-1, 0, 2, 2},
                              std::array{0, 3, 2, 5}}) {
        EXPECT_FALSE(image->Crop(l, t, r, b)) << l << " " << t << " " << r << " " << b;
        EXPECT_EQ(image->GetWidth(), 4);
    }
}

TEST(ImageEdit, FlipsMirrorInPlace)
{
    auto image = LoadedQuadrants(8, 4);
    ASSERT_TRUE(image->FlipHorizontal());
    Bitmap pixels = Decode(*image);
    EXPECT_EQ(At(pixels.get(), 0, 0), kGreen);
    EXPECT_EQ(At(pixels.get(), 7, 3), kBlue);
    // Applied on top of the first flip, this makes a half turn, so the top-left corner shows what
    // was at the bottom right.
    ASSERT_TRUE(image->FlipVertical());
    pixels = Decode(*image);
    EXPECT_EQ(At(pixels.get(), 0, 0), kWhite);
    EXPECT_EQ(At(pixels.get(), 7, 3), kRed);
}

TEST(ImageEdit, RescaleResamplesToTheExactSize)
{
    auto image = LoadedQuadrants(4, 4);
    // The two sides scale independently, by 4 and by 2. The corners lie deep enough inside their
    // quadrants to keep pure colours, so they can be compared exactly.
    ASSERT_TRUE(image->Rescale(16, 8, Image::FilterBox));
    EXPECT_EQ(image->GetWidth(), 16);
    EXPECT_EQ(image->GetHeight(), 8);
    Bitmap pixels = Decode(*image);
    EXPECT_EQ(At(pixels.get(), 0, 0), kRed);
    EXPECT_EQ(At(pixels.get(), 15, 0), kGreen);
    EXPECT_EQ(At(pixels.get(), 0, 7), kBlue);
    EXPECT_EQ(At(pixels.get(), 15, 7), kWhite);
    // A zero side and a filter number outside the known ones are refused, and the picture keeps
    // its size.
    EXPECT_FALSE(image->Rescale(0, 8, Image::FilterBox));
    EXPECT_FALSE(image->Rescale(8, 8, Image::ScaleFilter(6)));
    EXPECT_EQ(image->GetWidth(), 16);
}

TEST(ImageEdit, ThumbnailKeepsTheAspectRatio)
{
    // The longer side becomes the given size and the other follows in proportion: 640 x 100 at 64
    // gives 100 * 64 / 640 = 10. A picture that already fits is not enlarged, as 10 x 6 shows, and
    // a side that would fall below one pixel stays 1, as for 300 x 1.
    const struct {
        int width, height, size, expectedWidth, expectedHeight;
    } cases[] = {
        {640, 100, 64, 64, 10}, {100, 640, 64, 10, 64}, {30, 30, 20, 20, 20},
        {10, 6, 64, 10, 6},     {300, 1, 100, 100, 1},  {64, 20, 64, 64, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.size);
        auto image = LoadedQuadrants(c.width, c.height);
        ASSERT_TRUE(image->Rescale(c.size, Image::FilterBox));
        EXPECT_EQ(image->GetWidth(), c.expectedWidth);
        EXPECT_EQ(image->GetHeight(), c.expectedHeight);
    }
    auto image = LoadedQuadrants(8, 8);
    EXPECT_FALSE(image->Rescale(0, Image::FilterBilinear));
}

TEST(ImageTextureSides, NextPowerTwoAndTheCap)
{
    // power rounds up to a power of two, leaving 0 and exact powers as they are. side is the same
    // value capped at 512, so 513 goes up to 1024 and then down to 512.
    const struct {
        int n, power, side;
    } cases[] = {{0, 0, 0},     {1, 1, 1},     {2, 2, 2},       {5, 8, 8},       {100, 128, 128},
                 {512, 512, 512}, {513, 1024, 512}, {640, 1024, 512}, {4000, 4096, 512}};
    for (const auto &c : cases) {
        EXPECT_EQ(Image::NextPowerTwo(c.n), c.power) << c.n;
        EXPECT_EQ(Image::TextureSide(c.n), c.side) << c.n;
    }
}

TEST(ImageTextureSides, ResizeForTexturePadsTopLeft)
{
    auto image = LoadedQuadrants(100, 100);
    // Only the canvas grows: 100 becomes 128, the picture stays at the top left with its pixels
    // unscaled, and the new area is black.
    ASSERT_TRUE(image->ResizeForTexture());
    EXPECT_EQ(image->GetWidth(), 128);
    EXPECT_EQ(image->GetHeight(), 128);
    Bitmap pixels = Decode(*image);
    EXPECT_EQ(At(pixels.get(), 0, 0), kRed);
    EXPECT_EQ(At(pixels.get(), 99, 99), kWhite);
    EXPECT_EQ(At(pixels.get(), 100, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(At(pixels.get(), 0, 127), (Pixel{0, 0, 0}));
    // Sides that are already powers of two within the cap need no work, so a second call succeeds
    // without change.
    EXPECT_TRUE(image->ResizeForTexture());
    EXPECT_EQ(image->GetWidth(), 128);

    auto wide = LoadedQuadrants(640, 100);
    // Padding cannot make a side smaller, so 640, above the cap of 512, is refused and both sides
    // stay as they were.
    EXPECT_FALSE(wide->ResizeForTexture());
    EXPECT_EQ(wide->GetWidth(), 640);
    EXPECT_EQ(wide->GetHeight(), 100);
}

TEST(ImageTextureSides, RescaleForTextureStretches)
{
    auto image = LoadedQuadrants(100, 100);
    ASSERT_TRUE(image->RescaleForTexture());
    EXPECT_EQ(image->GetWidth(), 128);
    EXPECT_EQ(image->GetHeight(), 128);
    Bitmap pixels = Decode(*image);
    // White in the last corner shows that the picture was stretched over the whole area; padding
    // would have left black there.
    EXPECT_EQ(At(pixels.get(), 127, 127), kWhite);

    auto wide = LoadedQuadrants(640, 100);
    // Scaling can shrink as well, so the picture that padding refuses works here: 640 goes down to
    // 512 and 100 up to 128.
    ASSERT_TRUE(wide->RescaleForTexture());
    EXPECT_EQ(wide->GetWidth(), 512);
    EXPECT_EQ(wide->GetHeight(), 128);
}

TEST(ImageSave, RefusesWhatCannotBeEncoded)
{
    auto image = LoadedQuadrants(4, 4);
    unsigned char *data = nullptr;
    unsigned long size = 0;
    // The compressed texture maps to no library format, so there is no encoder to call.
    EXPECT_FALSE(image->SaveMemory(&data, &size, ImageFormat::CompressedTexture));
    EXPECT_FALSE(image->SaveMemory(nullptr, &size, ImageFormat::PNG));
    EXPECT_FALSE(image->SaveMemory(&data, nullptr, ImageFormat::PNG));
    EXPECT_FALSE(image->SaveMemory(&data, &size, ImageFormat(42)));
    // The encoder takes palette pictures only.
    EXPECT_FALSE(image->SaveMemory(&data, &size, ImageFormat::GIF));
    // None of the refusals stored a buffer, so the caller has nothing to free after a failed save.
    EXPECT_EQ(data, nullptr);
}

} // namespace
