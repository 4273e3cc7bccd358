#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/http/FileStream.h"
#include "tests/support/SanitizerBuild.h"
#include "tests/support/TempDeviceRoot.h"

using Trelin::Services::HTTP::FileStream;

namespace {

constexpr std::size_t kBlock = FileStream::kBufferSize;

// Bytes that differ from one position to the next, so that a piece written out
// of its place shows.
std::string Bytes(std::size_t count, std::size_t from)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((from + i) * 131 % 251);
    return bytes;
}

struct Pieces {
    const char *name;
    std::vector<std::size_t> sizes;
};

void PrintTo(const Pieces &pieces, std::ostream *out)
{
    *out << pieces.name;
}

class FileStreamTest : public ::testing::TestWithParam<Pieces> {
protected:
    testsupport::TempDeviceRoot root;

    std::string ReadBack() const
    {
        std::ifstream in(root.HostPath("body.bin"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Small writes gather, large ones go to the file as they are: whatever the mix,
// the file holds every byte once, in the order written.
TEST_P(FileStreamTest, TheFileHoldsEveryPieceInTheOrderWritten)
{
    FileStream stream;
    ASSERT_TRUE(stream.Open(Bstrlib::BString(u"\\body.bin")));
    std::string expected;
    for (std::size_t size : GetParam().sizes) {
        const std::string piece = Bytes(size, expected.size());
        ASSERT_TRUE(stream.write(piece.data(), std::streamsize(piece.size())));
        expected += piece;
    }
    ASSERT_TRUE(stream.Commit());
    const std::string written = ReadBack();
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected) << "the bytes differ from the first at "
                                     << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                                            written.begin();
}

INSTANTIATE_TEST_SUITE_P(Mixes, FileStreamTest,
                         ::testing::Values(Pieces{"SmallOnes", std::vector<std::size_t>(3000, 7)},
                                           Pieces{"SmallThenLarge", {5000, 70000}},
                                           Pieces{"LargeSmallLarge", {65536, 1, 100, 65536, 3}},
                                           Pieces{"ABufferExactly", {kBlock, kBlock, 10, kBlock}},
                                           Pieces{"AroundTheBufferEdge", {kBlock - 1, 2, kBlock - 1, kBlock + 1, 1}},
                                           Pieces{"OneLargeOnly", {1 << 20}}),
                         [](const ::testing::TestParamInfo<Pieces> &info) { return std::string(info.param.name); });

TEST(FileStreamRestart, ARewindDropsWhatWasWrittenLargeOrSmall)
{
    testsupport::TempDeviceRoot root;
    FileStream stream;
    ASSERT_TRUE(stream.Open(Bstrlib::BString(u"\\again.bin")));
    const std::string first = Bytes(3 * kBlock, 0);
    stream.write(first.data(), std::streamsize(first.size()));
    stream.write("tail", 4);
    // Another attempt starts over, as the client does before it.
    stream.clear();
    stream.seekp(0);
    const std::string second = Bytes(2 * kBlock + 5, 77);
    stream.write("head", 4);
    stream.write(second.data(), std::streamsize(second.size()));
    ASSERT_TRUE(stream.Commit());
    std::ifstream in(root.HostPath("again.bin"), std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == "head" + second);
}

TEST(FileStreamClosed, ALargeWriteAfterCloseFails)
{
    testsupport::TempDeviceRoot root;
    FileStream stream;
    ASSERT_TRUE(stream.Open(Bstrlib::BString(u"\\closed.bin")));
    stream.write("kept", 4);
    ASSERT_TRUE(stream.Close());
    const std::string late = Bytes(4 * kBlock, 0);
    EXPECT_FALSE(stream.write(late.data(), std::streamsize(late.size())));
    ASSERT_TRUE(stream.Commit());
    std::ifstream in(root.HostPath("closed.bin"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST(FileStreamEnd, NothingOfTheBodyOutlivesItsStreamOrItsProcess)
{
    // However the stream ends (dropped, or its process killed while it writes), the
    // old target stays whole and alone in its folder.
    struct Case {
        const char *name;
        bool killed;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"discarded", false, 3 * kBlock},
        {"killed with a little written", true, 3 * kBlock},
        {"killed past a flush step", true, std::size_t(9) << 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDeviceRoot root;
        std::ofstream(root.HostPath("old.bin"), std::ios::binary) << "old and whole";
        const std::string body = Bytes(c.bytes, 0);
        if (!c.killed) {
            FileStream stream;
            ASSERT_TRUE(stream.Open(Bstrlib::BString(u"\\old.bin")));
            ASSERT_TRUE(stream.write(body.data(), std::streamsize(body.size())));
            stream.Discard();
        } else {
#ifdef TRELIN_TEST_THREAD_SANITIZER
            continue; // the child's stream starts its flush thread after the fork
#endif
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(ready[0]);
                FileStream stream;
                const bool written = stream.Open(Bstrlib::BString(u"\\old.bin")) &&
                                     stream.write(body.data(), std::streamsize(body.size())) && stream.flush();
                const char answer = written ? 'y' : 'n';
                if (write(ready[1], &answer, 1) != 1 || !written)
                    _exit(1);
                pause();
                _exit(0);
            }
            close(ready[1]);
            char answer = 0;
            EXPECT_EQ(read(ready[0], &answer, 1), 1);
            close(ready[0]);
            EXPECT_EQ(answer, 'y');
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
        }
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(root.HostPath("")))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"old.bin"});
        std::ifstream in(root.HostPath("old.bin"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old and whole");
    }
}

} // namespace
