/*
 * Reads, seeks and tries to write through a stream on a ten-byte file in a temporary device root,
 * set up for each test. The tests fix what calls answer on success, at the end of the file and on
 * failure: -1 from Read, ReadAt and Write, 0 from Seek, false from Open and the typed writes.
 */
#include "foundation/FileStream.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using lodrin::FileStream;

class FileStreamTest : public ::testing::Test {
protected:
    // Each byte is the digit of its own offset, so the text read shows where a read began.
    void SetUp() override { root.WriteFile("Data.bin", "0123456789"); }

    testsupport::TempDeviceRoot root;
};

TEST_F(FileStreamTest, OpensReadOnlyAndReadsWithPositions)
{
    FileStream stream;
    EXPECT_EQ(stream.GetSize(), 0);
    // Device names ignore case.
    ASSERT_TRUE(stream.Open(u"\\data.BIN", 0));
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 0);

    char buffer[16] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream.GetPosition(), 4);
    // Only 3 bytes are left from offset 7. ReadAt moves the position as well, to 7 + 3 = 10.
    EXPECT_EQ(stream.ReadAt(buffer, 7, 16), 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(stream.GetPosition(), 10);
    EXPECT_EQ(stream.Read(buffer, 4), 0);

    // The second argument picks the origin: 2 is the end, 10 - 3 = 7, and 1 the current position,
    // 7 + 1 = 8. The 99 below acts like the start.
    EXPECT_EQ(stream.Seek(-3, 2), 7);
    EXPECT_EQ(stream.Seek(1, 1), 8);
    EXPECT_EQ(stream.Seek(2, 99), 2);
    // A seek to the start answers 0, as a failed one does.
    EXPECT_EQ(stream.Seek(0, 0), 0);
    EXPECT_EQ(stream.Seek(-5, 0), 0);
    EXPECT_EQ(stream.GetPosition(), 0);

    stream.Close();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(FileStreamTest, RefusesBadArgumentsAndMissingFiles)
{
    FileStream stream;
    char buffer[4];
    EXPECT_FALSE(stream.Open(nullptr, 3));
    EXPECT_FALSE(stream.Open(u"\\missing.bin", 3));
    EXPECT_FALSE(stream.Open(u"\\", 3));  // a folder has no size
    EXPECT_EQ(stream.Read(buffer, 1), -1);
    EXPECT_EQ(stream.ReadAt(buffer, 0, 1), -1);
    EXPECT_EQ(stream.Seek(1, 0), 0);

    ASSERT_TRUE(stream.Open(u"\\Data.bin", 3));
    // None of these refused calls may move the position.
    EXPECT_EQ(stream.Read(nullptr, 1), -1);
    EXPECT_EQ(stream.Read(buffer, -1), -1);
    EXPECT_EQ(stream.ReadAt(buffer, -1, 1), -1);
    EXPECT_EQ(stream.ReadAt(buffer, 0, -1), -1);
    EXPECT_EQ(stream.GetPosition(), 0);
    // Opening again closes the first file and starts over.
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    ASSERT_TRUE(stream.Open(u"\\Data.bin", 3));
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(FileStreamTest, WritesFailOnReadOnlyAndClosedStreams)
{
    FileStream stream;
    const char bytes[2] = {1, 2};
    EXPECT_EQ(stream.Write(bytes, 2), -1);
    EXPECT_FALSE(stream.WriteInt(1));
    EXPECT_FALSE(stream.WriteString(Bstrlib::BString(u"ab")));

    ASSERT_TRUE(stream.Open(u"\\Data.bin", 3));
    EXPECT_EQ(stream.Write(bytes, 2), -1);
    EXPECT_EQ(stream.Write(nullptr, 2), -1);
    EXPECT_FALSE(stream.WriteInt(7));
    EXPECT_FALSE(stream.WriteFloat(1.5f));
    EXPECT_FALSE(stream.WriteByte(1));
    EXPECT_FALSE(stream.WriteString(Bstrlib::BString(u"ab")));
    EXPECT_EQ(stream.GetPosition(), 0);
    stream.Close();
    // Reads the file without the stream to see that the refused writes changed no byte.
    std::ifstream in(root.Path() + "/Data.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "0123456789");
}

} // namespace
