// The shared-memory presenter on X servers of the test's own: what it presents is
// what the server shows (read back through the server, as a screenshot is), and a
// server that takes no shared memory is refused up front.
#include "platform/window/ShmPresenter.h"

#include "tests/support/PrivateXServer.h"
#include "tests/support/WindowPixels.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace shmpresentertest {

using platform::window::ShmPresenter;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A mapped window on the server, and a connection of the test's own to read it.
class ServerWindow {
public:
    explicit ServerWindow(const std::string &display) : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x808080;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 10, 10, kWidth, kHeight, 0, 24,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~ServerWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool Ready() const { return m_display && m_window; }
    unsigned long Id() const { return m_window; }
    void Destroy()
    {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }

    // The window's pixel as the server holds it, 0xRRGGBB.
    std::uint32_t Pixel(int x, int y) { return testsupport::WindowPixel(m_display, m_window, x, y); }
    bool WaitForPixel(int x, int y, std::uint32_t colour)
    {
        return testsupport::WaitForWindowPixel(m_display, m_window, x, y, colour);
    }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

// Fills a picture: the top row `top`, the left half below it `left`, the right half `right`.
void Paint(std::uint8_t *pixels, int width, int height, std::uint32_t top, std::uint32_t left, std::uint32_t right)
{
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = y == 0 ? top : x < width / 2 ? left : right;
            std::uint8_t *pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            pixel[0] = std::uint8_t(colour);       // blue
            pixel[1] = std::uint8_t(colour >> 8);  // green
            pixel[2] = std::uint8_t(colour >> 16); // red
            pixel[3] = 0;
        }
    }
}

// This process's resident shared memory, in KiB (the segments are the only such
// memory a test of this program maps).
long ResidentSharedKib()
{
    std::ifstream status("/proc/self/status");
    std::string field;
    long kib = -1;
    while (status >> field) {
        if (field == "RssShmem:") {
            status >> kib;
            break;
        }
        status.ignore(4096, '\n');
    }
    return kib;
}

// A window on a server of the test's own, and a presenter for it.
class ShmPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Ready()) << server.Error();
        window = std::make_unique<ServerWindow>(server.Name());
        ASSERT_TRUE(window->Ready());
        presenter = ShmPresenter::Create(window->Id(), whyNot, server.Name().c_str());
        ASSERT_NE(presenter, nullptr) << whyNot;
    }
    testsupport::PrivateXServer server;
    std::unique_ptr<ServerWindow> window;
    std::string whyNot;
    std::unique_ptr<ShmPresenter> presenter;
};

TEST_F(ShmPresenterTest, TheServerShowsEachPicturePresentedTopRowFirst)
{

    // More frames than segments: the third reuses the first once the server is done with it.
    const struct {
        std::uint32_t top, left, right;
    } frames[] = {{0x00FF00, 0xFF0000, 0x0000FF}, {0xFFFF00, 0x00FFFF, 0xFF00FF}, {0x102030, 0x405060, 0x708090}};
    for (const auto &frame : frames) {
        std::uint8_t *pixels = presenter->Acquire(kWidth, kHeight);
        ASSERT_NE(pixels, nullptr);
        Paint(pixels, kWidth, kHeight, frame.top, frame.left, frame.right);
        ASSERT_TRUE(presenter->Present());
        EXPECT_TRUE(window->WaitForPixel(kWidth - 1, kHeight - 1, frame.right)) << std::hex << frame.right;
        EXPECT_EQ(window->Pixel(0, kHeight - 1), frame.left);
        EXPECT_EQ(window->Pixel(kWidth / 2, 0), frame.top);
        EXPECT_EQ(window->Pixel(kWidth / 2, 1), frame.right);
    }
    EXPECT_FALSE(presenter->Failed());
}

TEST_F(ShmPresenterTest, APictureSmallerThanTheWindowLeavesTheRestAlone)
{
    std::uint8_t *pixels = presenter->Acquire(kWidth / 2, kHeight / 2);
    ASSERT_NE(pixels, nullptr);
    Paint(pixels, kWidth / 2, kHeight / 2, 0xFF0000, 0xFF0000, 0xFF0000);
    ASSERT_TRUE(presenter->Present());
    EXPECT_TRUE(window->WaitForPixel(kWidth / 2 - 1, kHeight / 2 - 1, 0xFF0000));
    EXPECT_EQ(window->Pixel(kWidth / 2, kHeight / 2), 0x808080u) << "the window's own background";
}

TEST_F(ShmPresenterTest, MemoryPreparedAheadIsWhatTheNextPictureTakes)
{
    ASSERT_TRUE(presenter->Prepare(kWidth, kHeight));
    // Prepared twice: the same memory, not a new segment.
    ASSERT_TRUE(presenter->Prepare(kWidth, kHeight));
    std::uint8_t *pixels = presenter->Acquire(kWidth, kHeight);
    ASSERT_NE(pixels, nullptr);
    Paint(pixels, kWidth, kHeight, 0x00FF00, 0xFF0000, 0x0000FF);
    ASSERT_TRUE(presenter->Present());
    EXPECT_TRUE(window->WaitForPixel(kWidth - 1, kHeight - 1, 0x0000FF));
    EXPECT_EQ(window->Pixel(0, kHeight - 1), 0xFF0000u);
    // Prepared for one size, a picture of another still gets memory of its own size.
    ASSERT_TRUE(presenter->Prepare(kWidth, kHeight));
    pixels = presenter->Acquire(kWidth / 2, kHeight / 2);
    ASSERT_NE(pixels, nullptr);
    Paint(pixels, kWidth / 2, kHeight / 2, 0xFFFF00, 0xFFFF00, 0xFFFF00);
    ASSERT_TRUE(presenter->Present());
    EXPECT_TRUE(window->WaitForPixel(kWidth / 2 - 1, kHeight / 2 - 1, 0xFFFF00));
    EXPECT_EQ(window->Pixel(kWidth - 1, kHeight - 1), 0x0000FFu) << "the first picture, left as it was";
    for (const auto &[width, height] : {std::pair{0, kHeight}, {kWidth, 0}})
        EXPECT_FALSE(presenter->Prepare(width, height));
    EXPECT_FALSE(presenter->Failed());
}

TEST_F(ShmPresenterTest, AtRestOnePictureIsKeptAndOneAtATimeGoesThroughIt)
{
    // Pictures of a page's size, so that each segment is many pages.
    constexpr int kPageWidth = 480, kPageHeight = 640;
    constexpr long kPictureKib = kPageWidth * kPageHeight * 4 / 1024;
    const auto present = [&](std::uint32_t colour) {
        std::uint8_t *pixels = presenter->Acquire(kPageWidth, kPageHeight);
        ASSERT_NE(pixels, nullptr);
        Paint(pixels, kPageWidth, kPageHeight, 0x102030, colour, 0x405060);
        ASSERT_TRUE(presenter->Present());
    };
    const long before = ResidentSharedKib();
    ASSERT_GE(before, 0) << "no RssShmem in /proc/self/status";
    // Frames back to back: the server may still be reading one when the next comes,
    // which then goes through the other segment.
    for (const std::uint32_t colour : {0xFF0000u, 0x00FF00u, 0x800000u, 0x008000u})
        present(colour);
    EXPECT_TRUE(window->WaitForPixel(kWidth - 1, kHeight - 1, 0x008000));

    presenter->ReleasePages();
    const long resting = ResidentSharedKib();
    EXPECT_LE(resting - before, kPictureKib + 16) << "the spare segment's pages went back";
    EXPECT_GE(resting - before, kPictureKib - 16) << "the last picture's are kept";
    EXPECT_EQ(window->Pixel(kWidth / 2, 0), 0x102030u) << "the window keeps what it shows";
    EXPECT_TRUE(presenter->KeepAsBackground()) << "the last picture is still at hand";

    // Frames one at a time, each once the server has shown the one before: every one
    // goes through the kept segment, and the spare stays given back.
    for (const std::uint32_t colour : {0x0000FFu, 0xFFFF00u, 0x00FFFFu}) {
        present(colour);
        EXPECT_TRUE(window->WaitForPixel(kWidth - 1, kHeight - 1, colour)) << std::hex << colour;
        EXPECT_EQ(window->Pixel(kWidth / 2, 0), 0x102030u);
    }
    EXPECT_LE(ResidentSharedKib(), resting + 16) << "one picture at a time needs one segment";

    // Given back twice in a row: the next frames still show whole.
    presenter->ReleasePages();
    presenter->ReleasePages();
    for (const std::uint32_t colour : {0x000080u, 0x405060u})
        present(colour);
    EXPECT_TRUE(window->WaitForPixel(kWidth - 1, kHeight - 1, 0x405060));
    EXPECT_EQ(window->Pixel(kWidth / 2, 0), 0x102030u);
    EXPECT_FALSE(presenter->Failed());
}

TEST_F(ShmPresenterTest, NothingToPresentOrNoSizeIsRefused)
{
    EXPECT_FALSE(presenter->Present()) << "nothing acquired";
    for (const auto &[width, height] : {std::pair{0, kHeight}, {kWidth, 0}, {-1, -1}})
        EXPECT_EQ(presenter->Acquire(width, height), nullptr) << width << "x" << height;
    EXPECT_FALSE(presenter->Present()) << "a refused acquire leaves nothing to present";
    EXPECT_EQ(ShmPresenter::Create(0, whyNot, server.Name().c_str()), nullptr);
    EXPECT_FALSE(whyNot.empty());
}

TEST_F(ShmPresenterTest, AWindowThatWentAwayEndsNothingButThePresenting)
{
    window->Destroy();
    // Each put now fails at the server; the error must not end the process (Xlib's
    // default handler would), and the segments come back all the same.
    for (int frame = 0; frame < 4; ++frame) {
        std::uint8_t *pixels = presenter->Acquire(kWidth, kHeight);
        ASSERT_NE(pixels, nullptr);
        Paint(pixels, kWidth, kHeight, 0, 0, 0);
        presenter->Present();
    }
    EXPECT_TRUE(presenter->Failed());
}

TEST(ShmPresenterRefusal, AServerWithoutSharedMemoryIsRefusedWithTheReason)
{
    testsupport::PrivateXServer server({"-extension", "MIT-SHM"});
    ASSERT_TRUE(server.Ready()) << server.Error();
    ServerWindow window(server.Name());
    ASSERT_TRUE(window.Ready());
    std::string whyNot;
    EXPECT_EQ(ShmPresenter::Create(window.Id(), whyNot, server.Name().c_str()), nullptr);
    EXPECT_EQ(whyNot, "the X server offers no shared memory");
}

} // namespace shmpresentertest
