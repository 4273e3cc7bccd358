/*
 * Reads, seeks and misuses a FileStream over a ten-byte file in which every byte is the digit of
 * its own offset, so the text read back shows where it came from. Wrong calls are checked twice,
 * by their return value and by the number of assert traces collected.
 */
#include "tavra/include/FileStream.h"

#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

using tavra::FileStream;

namespace {

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("data.bin"), {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
        path = folder.EnginePath(u"data.bin");
    }

    int Asserts() const { return traces.Count(u"ASSERT FAIL!"); }

    testsupport::TraceCollector traces;
    testsupport::MovieDocumentFolder folder;
    std::u16string path;
};

TEST_F(FileStreamTest, ReadsSeeksAndReadsAt)
{
    FileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str(), 3));
    EXPECT_EQ(stream.GetSize(), 10);
    char out[16] = {};
    EXPECT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(stream.GetPosition(), 4);
    // Four of the ten bytes are gone, so a request for 16 yields 6 and the next one 0.
    EXPECT_EQ(stream.Read(out, 16), 6) << "reads what is left";
    EXPECT_EQ(stream.Read(out, 16), 0);

    struct Case {
        int offset;
        int origin;
        int position;
    };
    // Origin 0 counts from the start, 1 from the current position (2 + 3 = 5) and 2 from the end
    // (10 - 1 = 9). The unknown origin 42 acts like 0.
    const Case seeks[] = {{2, 0, 2}, {3, 1, 5}, {-1, 2, 9}, {7, 42, 7}};
    for (const Case &c : seeks)
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.position);

    EXPECT_EQ(stream.ReadAt(out, 6, 3), 3);
    EXPECT_EQ(std::string(out, 3), "678");
    // ReadAt leaves the position where the last seek put it.
    EXPECT_EQ(stream.GetPosition(), 9);
    EXPECT_EQ(Asserts(), 0);
}

TEST_F(FileStreamTest, OpenFailsForMissingFilesAndFolders)
{
    FileStream stream;
    EXPECT_FALSE(stream.Open(folder.EnginePath(u"none.bin").c_str(), 3));
    EXPECT_FALSE(stream.Open(folder.EnginePath().c_str(), 3));
    EXPECT_FALSE(stream.Open(nullptr, 3));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST_F(FileStreamTest, BadCallsAssertAndFail)
{
    FileStream stream;
    char out[4];
    EXPECT_EQ(stream.Read(out, 1), -1);
    // A failed seek gives 0 where the reads give -1, so the return value alone does not reveal the
    // failure.
    EXPECT_EQ(stream.Seek(1, 0), 0);
    EXPECT_EQ(stream.ReadAt(out, 0, 1), -1);
    EXPECT_EQ(Asserts(), 3);

    ASSERT_TRUE(stream.Open(path.c_str(), 3));
    // Drops the three traces from the closed stream, so the count below covers just the five calls
    // that follow.
    traces.Clear();
    EXPECT_EQ(stream.Read(nullptr, 1), -1);
    EXPECT_EQ(stream.Read(out, -1), -1);
    EXPECT_EQ(stream.ReadAt(out, -1, 1), -1);
    EXPECT_EQ(stream.Write(out, 1), -1) << "files are opened read-only";
    EXPECT_FALSE(stream.Write(int32_t(5)));
    EXPECT_EQ(Asserts(), 5);

    stream.Close();
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
}

} // namespace
