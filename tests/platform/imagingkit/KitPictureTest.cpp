// The imaging kit's GIF playback draws every frame into a picture the size of the
// logical screen: a GIF is decoded only when each frame lies inside the screen and
// its blocks are whole.
#include "platform/imagingkit/KitPicture.h"
#include "tests/support/GifBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace kit = platform::imagingkit;
using namespace testsupport::gif;

TEST(KitPictureTest, DecodesAGifOnlyWhenEveryFrameLiesInsideItsScreen)
{
    auto cut = Join({Screen(4, 4), Frame(0, 0, 4, 4), Frame(1, 1, 2, 2)});
    cut.resize(cut.size() - 2);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    } cases[] = {
        {"frames inside the screen", Join({Screen(4, 4), Control(), Frame(0, 0, 4, 4), Frame(2, 2, 2, 2), Trailer()}),
         true},
        {"a later frame reaching past the screen's right edge",
         Join({Screen(4, 4), Frame(0, 0, 4, 4), Frame(3, 0, 2, 2), Trailer()}), false},
        {"a frame reaching past the screen's bottom", Join({Screen(4, 4), Frame(0, 3, 1, 60000), Trailer()}), false},
        {"cut inside a frame's data", cut, false},
        {"a byte that starts no block", Join({Screen(4, 4), Frame(0, 0, 4, 4), {0x99}, Trailer()}), false},
        {"an empty screen", Join({Screen(0, 4), Frame(0, 0, 0, 0), Trailer()}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int result = -1;
        const auto picture = kit::KitPicture::FromMemory(c.bytes.data(), c.bytes.size(), 0, result);
        EXPECT_EQ(bool(picture), c.decodes);
        if (c.decodes) {
            ASSERT_EQ(result, kit::KIT_OK);
            EXPECT_EQ(picture->Width(), 4);
            EXPECT_EQ(picture->Height(), 4);
        } else {
            EXPECT_EQ(result, kit::KIT_ERR_FORMAT);
        }
    }
}

} // namespace
