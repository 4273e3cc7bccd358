// Walking a GIF's blocks: each frame's place as far as the bytes go, and why the walk
// ended, for whole, cut and damaged files; and the imaging factory refusing what the
// decoder would allocate too much for or find no picture in.
#include "platform/imaging/GifWalker.h"
#include "platform/imaging/ImagingFactory.h"
#include "tests/support/GifBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace imaging = platform::imaging;
using imaging::GifWalker;
using namespace testsupport::gif;

// Shortens a file from its end, on a copy, so the caller's bytes stay whole. `dropped` must not
// exceed the size: the unsigned subtraction would wrap and the resize would throw.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t dropped)
{
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

// The four numbers of a frame that the walk is judged by. The defaulted equality lets whole lists
// be compared at once, order included.
struct Placed {
    std::uint32_t left, top, width, height;
    bool operator==(const Placed &) const = default;
};

TEST(GifWalkerTest, GivesEachWholeFrameAndWhyTheWalkEnded)
{
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        // Places as the descriptors give them, not clipped to the screen: a 5 x 5 frame at 3,3 on
        // a 4 x 4 screen is expected unchanged. A frame counts once its descriptor is whole, even
        // when its colour table or data is cut.
        std::vector<Placed> frames;
        GifWalker::Stop stop;
    } cases[] = {
        {"two frames after an extension", Join({Screen(4, 4), Control(), Frame(0, 0, 2, 2), Frame(2, 2, 2, 2), Trailer()}),
         {{0, 0, 2, 2}, {2, 2, 2, 2}}, GifWalker::Stop::Trailer},
        {"a frame outside the screen", Join({Screen(4, 4), Frame(3, 3, 5, 5), Trailer()}), {{3, 3, 5, 5}},
         GifWalker::Stop::Trailer},
        {"cut between blocks", Join({Screen(4, 4), Frame(0, 0, 2, 2)}), {{0, 0, 2, 2}}, GifWalker::Stop::End},
        {"cut inside a frame's data", Cut(Join({Screen(4, 4), Frame(0, 0, 2, 2)}), 2), {{0, 0, 2, 2}},
         GifWalker::Stop::Cut},
        {"cut inside a frame's colour table", Cut(Join({Screen(4, 4), Frame(1, 1, 2, 2, true)}), 12), {{1, 1, 2, 2}},
         GifWalker::Stop::Cut},
        {"cut inside a frame's descriptor", Cut(Join({Screen(4, 4), Frame(0, 0, 600, 600)}), 10), {},
         GifWalker::Stop::Cut},
        {"cut inside an extension", Cut(Join({Screen(4, 4), Control()}), 1), {}, GifWalker::Stop::Cut},
        {"cut inside the screen's colour table", Cut(Screen(4, 4), 1), {}, GifWalker::Stop::Cut},
        {"shorter than the screen's fields", Cut(Screen(4, 4), 7), {}, GifWalker::Stop::Cut},
        {"a byte that starts no block", Join({Screen(4, 4), {0x99}, Frame(0, 0, 2, 2), Trailer()}), {},
         GifWalker::Stop::Unknown},
        {"no frame before the trailer", Join({Screen(4, 4), Trailer(), Frame(0, 0, 2, 2)}), {},
         GifWalker::Stop::Trailer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GifWalker walker(c.bytes.data(), c.bytes.size());
        std::vector<Placed> frames;
        GifWalker::Frame frame;
        // One `frame` serves the whole walk, so its numbers are copied out before the next call.
        // The loop ends at the first false, and only then is the reason for stopping read.
        while (walker.NextFrame(frame))
            frames.push_back({frame.left, frame.top, frame.width, frame.height});
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(walker.Stopped(), c.stop);
        // A stopped walk stays stopped.
        EXPECT_FALSE(walker.NextFrame(frame));
    }
}

TEST(GifWalkerTest, ReadsTheScreenOnlyWhenItsFieldsAreThere)
{
    // 300 does not fit in one byte, so a reader that took only the low byte would give 44 here.
    const auto whole = Screen(300, 200);
    GifWalker walker(whole.data(), whole.size());
    EXPECT_TRUE(walker.HasScreen());
    EXPECT_EQ(walker.ScreenWidth(), 300u);
    EXPECT_EQ(walker.ScreenHeight(), 200u);
    // A GIF's signature takes 6 bytes and its screen fields 7, so 12 bytes are one short of the 13
    // needed.
    GifWalker shortWalker(whole.data(), 12);
    EXPECT_FALSE(shortWalker.HasScreen());
    EXPECT_EQ(shortWalker.ScreenWidth(), 0u);
    // A length without bytes behind it: the null pointer has to be noticed before the length is
    // relied on.
    GifWalker none(nullptr, 40);
    EXPECT_FALSE(none.HasScreen());
}

TEST(GifWalkerTest, TheFactoryRefusesSidesItWouldNotAllocateAndFilesWithoutAPicture)
{
    const imaging::ImagingFactory factory;
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        // 5000 x 4 is only 20,000 pixels, so that refusal comes from the side and not the area.
        // The 60000 x 60000 frame sits on a 4 x 4 screen, so checking the screen alone would let
        // it through.
        imaging::HRESULT result;
    } cases[] = {
        {"a whole picture", Join({Screen(4, 4), Frame(0, 0, 4, 4), Trailer()}), imaging::S_OK},
        {"a screen above the limit", Join({Screen(5000, 4), Frame(0, 0, 4, 4), Trailer()}), imaging::E_INVALIDARG},
        {"a first frame above the limit", Join({Screen(4, 4), Frame(0, 0, 60000, 60000), Trailer()}),
         imaging::E_INVALIDARG},
        {"cut inside its first frame's descriptor", Cut(Join({Screen(4, 4), Frame(0, 0, 60000, 60000)}), 8),
         imaging::E_INVALIDARG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a picture from an earlier one cannot pass for this one's
        // result.
        imaging::ImagePtr image;
        EXPECT_EQ(factory.CreateImageFromBuffer(c.bytes.data(), c.bytes.size(), image), c.result);
        EXPECT_EQ(bool(image), c.result == imaging::S_OK);
    }
}

} // namespace
