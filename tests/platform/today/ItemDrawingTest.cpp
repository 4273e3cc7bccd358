// What items draw with: image files made into 16-bit bitmaps (outside data, refused
// when too big or broken), the transparent copy, and the painting of item windows.
#include "platform/fs/CePath.h"
#include "platform/today/DeviceContext.h"
#include "platform/today/ImageFile.h"
#include "platform/today/ItemPainting.h"
#include "platform/today/Screen.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace today = platform::today;
namespace window = platform::window;
using platform::gdi::Dib;
using platform::gdi::RGB;

namespace {

// Appends the value with its highest byte first, the order PNG uses for its numbers.
void Put32(std::string &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

// Appends one PNG chunk: data length, four-letter kind, data, checksum. The length counts the data
// alone, while the CRC covers the kind and the data, so both are joined before it is computed.
void Chunk(std::string &out, const char *kind, const std::string &data)
{
    Put32(out, uint32_t(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out += body;
    Put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

// An RGBA PNG; the header may declare another size than the pixels have.
std::string Png(uint32_t width, uint32_t height, uint32_t declaredWidth, uint32_t declaredHeight,
                uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::string rows;
    for (uint32_t y = 0; y < height; ++y) {
        // Each row starts with its filter type; 0 means the pixels are stored unfiltered.
        rows += '\0';
        for (uint32_t x = 0; x < width; ++x)
            rows += {char(r), char(g), char(b), char(a)};
    }
    // The bound is the largest size compress can need. The call then sets size to what it really
    // wrote, and the string is cut to that so no padding enters the IDAT chunk.
    uLongf size = compressBound(uLong(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(rows.data()), uLong(rows.size()));
    packed.resize(size);
    std::string header;
    // Only the header takes the declared size. Its checksum is still right, so a decoder sees a
    // well-formed header with a false size.
    Put32(header, declaredWidth);
    Put32(header, declaredHeight);
    // 8 bits a sample, colour type 6 (RGBA), then the standard compression and filter methods and
    // no interlacing.
    header += {8, 6, 0, 0, 0};
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

TEST(ItemDrawingTest, ImagesBecomeBitmapsAndBadOnesAreRefused)
{
    const std::string red = Png(4, 3, 4, 3, 255, 0, 0, 255);
    std::string error;
    auto bitmap = today::ImageFile::Decode(red.data(), red.size(), &error);
    ASSERT_NE(bitmap, nullptr) << error;
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->Height(), 3);
    // The last pixel of the 4 by 3 image; its colour is compared after reduction to 16 bits.
    EXPECT_EQ(bitmap->At(3, 2), Dib::To565(RGB(255, 0, 0)));

    const std::string clear = Png(2, 2, 2, 2, 255, 255, 255, 0);
    bitmap = today::ImageFile::Decode(clear.data(), clear.size(), &error);
    ASSERT_NE(bitmap, nullptr) << error;
    EXPECT_EQ(bitmap->At(0, 0), 0) << "transparent parts lie over black";

    struct Case {
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"", "empty image"},
        {"GIF89a not supported here", "not a PNG, JPEG or BMP image"},
        {Png(2, 2, 100000, 100000, 1, 2, 3, 255), "pixels (at most 2048 a side)"},
        {red.substr(0, red.size() / 2), "cannot be"}, // cut short: its header or its pixels
        {std::string(today::ImageFile::kMaxFileBytes + 1, 'x'), "image larger than"},
    };
    for (const Case &c : cases) {
        // Cleared so that the message of an earlier case cannot satisfy the search below.
        error.clear();
        EXPECT_EQ(today::ImageFile::Decode(c.bytes.data(), c.bytes.size(), &error), nullptr) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // A bare name lies in \Windows.
    const std::string path = platform::fs::HostPath(u"\\Windows\\dot.png");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is loaded.
    std::ofstream(path, std::ios::binary) << red;
    EXPECT_NE(today::ImageFile::Load(u"dot.png"), nullptr);
    EXPECT_EQ(today::ImageFile::Load(u"none.png", &error), nullptr);
    EXPECT_EQ(error, "cannot open \\Windows\\none.png");
}

TEST(ItemDrawingTest, ATransparentCopyLeavesOutItsColourAndStaysInside)
{
    auto target = Dib::Create(10, 10);
    auto source = Dib::Create(4, 4);
    target->Fill({0, 0, 10, 10}, RGB(0, 0, 255));
    source->Fill({0, 0, 4, 4}, RGB(0, 0, 0));
    // Right and bottom are exclusive: yellow covers columns and rows 1 and 2, inside a black
    // border one pixel wide.
    source->Fill({1, 1, 3, 3}, RGB(255, 255, 0));
    today::DeviceContext context(target.get(), nullptr, 640);

    // Source pixel (x, y) lands on (x + 8, y - 1). Yellow (1, 1) reaches (9, 0), while (2, 1)
    // would fall on column 10, outside the target. Black (0, 1) and (1, 3) match the key colour,
    // so (8, 0) and (9, 2) stay blue.
    ASSERT_TRUE(context.TransparentBlit(8, -1, 4, 4, *source, 0, 0, RGB(0, 0, 0)));
    EXPECT_EQ(target->At(9, 0), Dib::To565(RGB(255, 255, 0))) << "clipped at the top and the right";
    EXPECT_EQ(target->At(8, 0), Dib::To565(RGB(0, 0, 255))) << "black left out";
    EXPECT_EQ(target->At(9, 2), Dib::To565(RGB(0, 0, 255)));
    // Nothing is left to draw in either refused call: the target's last column is 9, and the
    // source's is 3.
    EXPECT_FALSE(context.TransparentBlit(10, 0, 4, 4, *source, 0, 0, RGB(0, 0, 0))) << "wholly outside";
    EXPECT_FALSE(context.TransparentBlit(0, 0, 4, 4, *source, 4, 0, RGB(0, 0, 0))) << "past the source";
    EXPECT_EQ(context.Escape(100025), today::kEscapeNotSupported);
}

// A window procedure that keeps its paint count in the window's user data, where the test can read
// it by handle.
window::LRESULT CountingProc(window::HWND handle, window::UINT message, window::WPARAM wParam, window::LPARAM lParam)
{
    if (message == window::WM_PAINT) {
        // Counted before BeginPaint, so a paint message counts even if no context is given.
        window::SetWindowUserData(handle, window::GetWindowUserData(handle) + 1);
        // EndPaint is called only for a paint that began, that is, when a context came back.
        if (today::DeviceContext *context = today::ItemPainting::BeginPaint(handle, nullptr)) {
            context->FillRect({0, 0, 8, 8}, RGB(255, 255, 255));
            today::ItemPainting::EndPaint(handle);
        }
        return 0;
    }
    // Handled here, so erase messages do not reach the default procedure.
    if (message == window::WM_ERASEBKGND)
        return 1;
    return window::DefWindowProc(handle, message, wParam, lParam);
}

// Follows one window through invalidation, painting and destruction. Marks made before the paint
// merge into one; after it the window is valid again and the listener has been told once.
TEST(ItemDrawingTest, AnInvalidWindowGetsOnePaintAndTellsTheListener)
{
    window::RegisterClass(u"PaintCounter", CountingProc);
    window::WindowOptions options;
    options.width = 16;
    options.height = 8;
    const window::HWND item = window::CreateWindow(u"PaintCounter", options);
    ASSERT_NE(item, nullptr);
    int told = 0;
    // The lambda refers to local variables, so it must be removed before the test returns. It
    // counts only paints of this window.
    today::ItemPainting::SetListener([&](window::HWND painted) { told += painted == item; });

    // Marked three times from another thread, it is painted once when its thread gets to it.
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            today::ItemPainting::InvalidateRect(item, true);
    }).join();
    // The other thread has been joined, so its three marks are in place; the window stays invalid
    // until this thread handles its messages.
    EXPECT_TRUE(today::ItemPainting::IsInvalid(item));
    window::Message message;
    // Runs until the queue is empty, so a second paint message, had one been made, would show in
    // the count.
    while (window::PeekMessage(message, nullptr, 0, 0, window::PM_REMOVE))
        window::DispatchMessage(message);
    EXPECT_EQ(window::GetWindowUserData(item), 1);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(today::ItemPainting::IsInvalid(item));

    // UpdateWindow paints an invalid window at once, a valid one not at all.
    today::ItemPainting::UpdateWindow(item);
    // The loop left the window valid, so the count is still 1; the next mark makes UpdateWindow
    // paint and raises it to 2, with no message loop in between.
    EXPECT_EQ(window::GetWindowUserData(item), 1);
    today::ItemPainting::InvalidateRect(item, false);
    today::ItemPainting::UpdateWindow(item);
    EXPECT_EQ(window::GetWindowUserData(item), 2);
    // The picture has the window's full width of 16, and its corner has the white that
    // CountingProc fills in.
    auto surface = today::ItemPainting::Snapshot(item);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 16);
    EXPECT_EQ(surface->At(0, 0), Dib::To565(RGB(255, 255, 255)));

    // Detached before the window goes, as the listener holds references to told and item.
    today::ItemPainting::SetListener(nullptr);
    window::DestroyWindow(item);
    today::ItemPainting::Forget(item);
    // The handle value is used once more after the window's end; marking it must report failure.
    EXPECT_FALSE(today::ItemPainting::InvalidateRect(item, true)) << "a window that is gone";
}

} // namespace
