// The start movie's stamp: which files pass, and that a stamped movie still loads.
#include "foundation/SharedKeys.h"
#include "shell/StartMovieStamp.h"

#include "tavra/include/Movie.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

using Bstrlib::BString;
using testsupport::Blob;
using testsupport::MovieDocumentWriter;
using Trelin::SharedKeys;
using Trelin::StartMovieStamp;

namespace {

// Files live in the device root; the shell names them by device path.
BString Path(const testsupport::TempDeviceRoot &device, const char16_t *name)
{
    // Each UTF-16 unit is cut down to one char, which keeps the name intact only while it is plain
    // ASCII, as the names here are.
    const std::u16string text(name);
    return BString(device.DevicePath(std::string(text.begin(), text.end())));
}

std::string HostFile(const testsupport::TempDeviceRoot &device, const std::u16string &name)
{
    // Names the same file as Path does, but as the host sees it: the tests write through this one
    // and hand the other to Check.
    return device.Path() + "/" + std::string(name.begin(), name.end());
}

// Builds a body of filler bytes followed by a stamp made with the given key. A body of 0 gives a
// file that is nothing but the stamp.
Blob Stamped(std::size_t body, const std::array<std::uint8_t, 32> &key)
{
    Blob bytes(body, 0x5a);
    MovieDocumentWriter::AppendStamp(bytes, key);
    return bytes;
}

TEST(StartMovieStampTest, FilesPassByTheirSizeAndLastTwoBlocks)
{
    testsupport::TempDeviceRoot folder{testsupport::TempDeviceRoot::Use::Device};
    const auto key = SharedKeys::kDefaultStampKey;
    auto otherKey = key;
    // A single changed bit in the last key byte is enough for the stamp to be refused.
    otherKey[31] ^= 1;
    Blob flipped = Stamped(10, key);
    // Counted from the end, where the stamp sits, so the position holds for a body of any length.
    flipped[flipped.size() - 40] ^= 0x80; // inside block A
    struct Case {
        const char16_t *name;
        Blob bytes;
        bool passes;
    };
    // Size decides first: 0 and 20 bytes pass with no stamp, while 40 and 63 fail. From 64 bytes
    // on the contents decide, so 64 plain bytes fail but a stamp with 0 or 1000 bytes before it
    // passes.
    const Case cases[] = {
        {u"tiny.tavra", Blob(20, 1), true},
        {u"empty.tavra", Blob(), true},
        {u"short.tavra", Blob(40, 1), false},
        {u"edge.tavra", Blob(63, 1), false},
        {u"stamped.tavra", Stamped(0, key), true},
        {u"longer.tavra", Stamped(1000, key), true},
        {u"otherkey.tavra", Stamped(100, otherKey), false},
        {u"flipped.tavra", flipped, false},
        {u"plain.tavra", Blob(64, 7), false},
    };
    for (const Case &c : cases) {
        const std::u16string name(c.name);
        MovieDocumentWriter::WriteFile(HostFile(folder, name), c.bytes);
        EXPECT_EQ(StartMovieStamp::Check(Path(folder, c.name)), c.passes) << std::string(name.begin(), name.end());
    }
    // A file that is not there fails, unlike an empty one, which passes.
    EXPECT_FALSE(StartMovieStamp::Check(Path(folder, u"missing.tavra")));
}

TEST(StartMovieStampTest, TheKeyIsASettingWithAFixedDefault)
{
    // No setting in this process's registry: the fixed value holds.
    EXPECT_EQ(SharedKeys::StampKey(), SharedKeys::kDefaultStampKey);
    // The ping key and both halves of the close guard fall back in the same way. The window tests
    // rely on this when they send and expect the constants.
    EXPECT_EQ(SharedKeys::PingKey(), SharedKeys::kDefaultPingKey);
    EXPECT_EQ(SharedKeys::CloseGuardWParam(), SharedKeys::kDefaultCloseGuardWParam);
    EXPECT_EQ(SharedKeys::CloseGuardLParam(), SharedKeys::kDefaultCloseGuardLParam);
}

TEST(StartMovieStampTest, AStampedMovieStillLoads)
{
    testsupport::TempDeviceRoot folder{testsupport::TempDeviceRoot::Use::Device};
    testsupport::MovieDocumentNode movie(u"Movie");
    movie.Child(testsupport::MovieDocumentNode(u"LibraryManager"));
    movie.Child(std::move(testsupport::MovieDocumentNode(u"Property")
                              .Value(u"Name", std::u16string(u"Platform"))
                              .Value(u"Value", std::u16string(u"GLESPlatform"))));
    Blob bytes = MovieDocumentWriter::Write(movie);
    // The stamp goes on after the finished document, so the loader meets extra bytes behind the
    // movie and has to put up with them.
    MovieDocumentWriter::AppendStamp(bytes, SharedKeys::kDefaultStampKey);
    MovieDocumentWriter::WriteFile(HostFile(folder, u"start.tavra"), bytes);
    const BString path = Path(folder, u"start.tavra");
    // Check and Load are given the same device path, so both judge the one stamped file.
    EXPECT_TRUE(StartMovieStamp::Check(path));
    boost::intrusive_ptr<tavra::Movie> loaded(new tavra::Movie);
    EXPECT_TRUE(loaded->Load(path, u"en-us", true));
}

} // namespace
