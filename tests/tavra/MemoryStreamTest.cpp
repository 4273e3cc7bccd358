/*
 * Exercises a byte stream in two forms: a fixed window over bytes that the caller keeps, and an
 * owning stream that grows as it is written. Reads, writes and seeks share one position, so the
 * calls inside a test depend on the ones before them. A raw read or write that cannot be done in
 * full returns -1, while the typed writes answer with a bool. Seeking may leave the position
 * outside the data, and it is the next read or write that decides what happens there.
 */
#include "tavra/include/MemoryStream.h"

#include "foundation/BString.h"
#include <functional>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using tavra::MemoryStream;

namespace {

// Copies the bytes out, so the result stays comparable after the stream changes or closes.
std::vector<uint8_t> Contents(MemoryStream &stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

TEST(MemoryStreamTest, ReadIsAllOrNothing)
{
    uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStream stream(bytes, 10, false);
    uint8_t out[4] = {};

    // With 10 bytes and the position at 8, two remain: asking for four fails and leaves the
    // position at 8, so the next read of two still succeeds and ends exactly at the end.
    EXPECT_EQ(stream.Seek(8, MemoryStream::Begin), 8);
    EXPECT_EQ(stream.Read(out, 4), -1);
    EXPECT_EQ(stream.GetPosition(), 8);
    EXPECT_EQ(stream.Read(out, 2), 2);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(stream.Read(out, 0), 0);

    EXPECT_EQ(stream.Seek(20, MemoryStream::Begin), 20);
    EXPECT_EQ(stream.Read(out, 1), -1);
    EXPECT_EQ(stream.ReadAt(out, 0, 1), -1);
}

TEST(MemoryStreamTest, SeekOrigins)
{
    uint8_t bytes[10] = {};
    MemoryStream stream(bytes, 10, false);
    struct Case {
        int offset;
        int origin;
        int position;
    };
    // On 10 bytes, origin 0 counts from the start, 1 from the current position and 2 from the end,
    // so {-1, 2} gives 9. Origin 9 is unknown and leaves the position at 15. The steps run in
    // order, because the relative ones build on the previous position.
    const Case steps[] = {
        {4, 0, 4}, {3, 1, 7}, {-2, 1, 5}, {-1, 2, 9}, {5, 2, 15}, {1, 9, 15}, {0, 0, 0},
    };
    for (const Case &s : steps) {
        EXPECT_EQ(stream.Seek(s.offset, s.origin), s.position);
        EXPECT_EQ(stream.GetPosition(), s.position);
    }
}

TEST(MemoryStreamTest, PositionBeforeTheStartNeverReadsOrWrites)
{
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    MemoryStream stream(bytes, 8, false);
    uint8_t out[4] = {};
    // The seek itself succeeds and reports -4; the bounds are enforced by the read and the write.
    EXPECT_EQ(stream.Seek(-4, MemoryStream::Begin), -4);
    EXPECT_EQ(stream.Read(out, 4), -1);
    EXPECT_EQ(stream.Write(out, 4), -1);
    EXPECT_EQ(stream.Read(out, -1), -1);
    EXPECT_EQ(stream.Read(nullptr, 1), -1);
}

TEST(MemoryStreamTest, NonOwningRejectsWritesPastItsEnd)
{
    uint8_t bytes[4] = {};
    MemoryStream stream(bytes, 4, false);
    const uint8_t data[3] = {7, 8, 9};
    EXPECT_EQ(stream.Seek(2, MemoryStream::Begin), 2);
    // Three bytes from position 2 would end at 5, past the window of 4. The refusal must not move
    // the position, or the two-byte write after it would not land on bytes 2 and 3.
    EXPECT_EQ(stream.Write(data, 3), -1);
    EXPECT_EQ(stream.Write(data, 2), 2);
    EXPECT_EQ(bytes[2], 7);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(stream.GetSize(), 4);
    stream.Close();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(bytes[3], 8) << "a window's bytes are not freed by Close";
}

TEST(MemoryStreamTest, OwningGrowsOnWriteAndFillsGapsWithZeros)
{
    MemoryStream stream;
    const uint8_t data[2] = {0xaa, 0xbb};
    EXPECT_EQ(stream.Write(data, 2), 2);
    // Seeking past the end adds nothing by itself; the write at 5 then extends the stream to 7 and
    // zeroes bytes 2 to 4.
    EXPECT_EQ(stream.Seek(5, MemoryStream::Begin), 5);
    EXPECT_EQ(stream.Write(data, 2), 2);
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{0xaa, 0xbb, 0, 0, 0, 0xaa, 0xbb}));
    EXPECT_EQ(stream.GetPosition(), 7);
    stream.Close();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetData(), nullptr);
}

TEST(MemoryStreamTest, TypedWrites)
{
    struct Case {
        const char *what;
        std::function<bool(MemoryStream &)> write;
        std::vector<uint8_t> bytes;
    };
    // Integers go out lowest byte first, and a long takes four bytes whatever its size on the
    // platform. A string is a four-byte count of UTF-16 units followed by the units, so "ab" has
    // count 2 but takes 8 bytes.
    const Case cases[] = {
        {"byte", [](MemoryStream &s) { return s.Write(uint8_t(0x7f)); }, {0x7f}},
        {"int", [](MemoryStream &s) { return s.Write(int32_t(-2)); }, {0xfe, 0xff, 0xff, 0xff}},
        {"unsigned", [](MemoryStream &s) { return s.Write(uint32_t(0x01020304)); }, {4, 3, 2, 1}},
        {"long", [](MemoryStream &s) { return s.Write(long(0x0a0b0c0d)); }, {0x0d, 0x0c, 0x0b, 0x0a}},
        {"empty string", [](MemoryStream &s) { return s.Write(Bstrlib::BString()); }, {0, 0, 0, 0}},
        {"string ab", [](MemoryStream &s) { return s.Write(Bstrlib::BString(u"ab")); }, {2, 0, 0, 0, 'a', 0, 'b', 0}},
        {"string wide", [](MemoryStream &s) { return s.Write(Bstrlib::BString(u"\u4e2d")); }, {1, 0, 0, 0, 0x2d, 0x4e}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream stream;
        EXPECT_TRUE(c.write(stream));
        EXPECT_EQ(Contents(stream), c.bytes);
    }
}

TEST(MemoryStreamTest, TypedWritesReportShortWindows)
{
    uint8_t bytes[6] = {};
    MemoryStream stream(bytes, 6, false);
    // A string is two writes, and the first is not undone: the four-byte count fits in 6 bytes,
    // the 6 bytes of units do not. From position 3 even the count fails, so nothing moves, and one
    // byte still fits afterwards.
    EXPECT_FALSE(stream.Write(Bstrlib::BString(u"abc")));
    EXPECT_EQ(stream.GetPosition(), 4) << "the length went out, the units did not fit";
    stream.Seek(3, MemoryStream::Begin);
    EXPECT_FALSE(stream.Write(Bstrlib::BString(u"a")));
    EXPECT_EQ(stream.GetPosition(), 3);
    EXPECT_FALSE(stream.Write(int32_t(1)));
    EXPECT_TRUE(stream.Write(uint8_t(1)));
}

TEST(MemoryStreamTest, SetSizeKeepsContentAndZeroesGrowth)
{
    MemoryStream stream;
    ASSERT_TRUE(stream.SetSize(3));
    // The fill of fives tells kept bytes from new ones: growing to 6 must keep three fives and add
    // three zeros.
    std::memset(stream.GetData(), 5, 3);
    ASSERT_TRUE(stream.SetSize(6));
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{5, 5, 5, 0, 0, 0}));
    ASSERT_TRUE(stream.SetSize(2));
    EXPECT_EQ(Contents(stream), (std::vector<uint8_t>{5, 5}));

    uint8_t window[2] = {};
    MemoryStream fixed(window, 2, false);
    EXPECT_FALSE(fixed.SetSize(4));
    EXPECT_EQ(fixed.GetSize(), 2);
}

} // namespace
