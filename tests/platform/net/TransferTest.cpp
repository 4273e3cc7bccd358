#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Transfer.h"

namespace net = platform::net;

namespace {

class OkFields : public net::IResponseFields {
public:
    int StatusCode() const override { return 200; }
    std::optional<std::string> Field(std::string_view) const override { return std::nullopt; }
};

// A transfer whose response headers came (200), ready for its body.
struct Receiving {
    net::Transfer transfer{nullptr, nullptr, 0};
    Receiving()
    {
        net::TransferSettings settings;
        settings.url = "http://127.0.0.1/big.bin";
        EXPECT_TRUE(transfer.Start(settings));
        const OkFields fields;
        EXPECT_TRUE(transfer.OnHeaderLine("HTTP/1.1 200 OK\r\n", fields));
        EXPECT_TRUE(transfer.OnHeaderLine("\r\n", fields));
    }
};

// The byte at a position of the body: pieces that come out of order or twice show.
char BodyByte(std::size_t at)
{
    return static_cast<char>((at * 131 + at / 251) & 0xFF);
}

std::string Piece(std::size_t from, std::size_t size)
{
    std::string piece(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        piece[i] = BodyByte(from + i);
    return piece;
}

} // namespace

// A body that arrives faster than its reader reads waits in the transfer's memory
// until the transfer pauses; the download of a large file then holds a few pieces,
// not a mebibyte and more. Whatever the piece size, what was taken comes out
// whole and in order once read, and the transfer is told to resume once the
// reader has caught up.
TEST(TransferTest, AFastBodyForASlowReaderWaitsInBoundedMemoryAndArrivesWhole)
{
    constexpr std::size_t kMostHeld = 384 * 1024;
    for (const std::size_t pieceSize : {std::size_t(16 * 1024), std::size_t(128 * 1024), std::size_t(100'000)}) {
        SCOPED_TRACE(pieceSize);
        Receiving receiving;
        net::Transfer &transfer = receiving.transfer;

        std::size_t taken = 0;
        while (transfer.OnBody(Piece(taken, pieceSize).data(), pieceSize) == net::Transfer::Body::Taken) {
            taken += pieceSize;
            ASSERT_LE(taken, kMostHeld) << "the transfer did not pause for its reader";
        }
        EXPECT_GT(taken, 0u);

        // The reader reads it all back, 64 KiB at a time; a resume is asked for once.
        std::vector<char> block(64 * 1024);
        std::string read;
        int resumes = 0;
        // The last read waits, and a waiting read's buffers are the transfer's to
        // fill until it completes: they outlive the loop.
        net::InternetBuffers buffers;
        for (;;) {
            buffers.buffer = block.data();
            buffers.bufferLength = static_cast<std::uint32_t>(block.size());
            std::uint32_t error = 0;
            bool resume = false;
            if (!transfer.Read(buffers, error, resume)) {
                EXPECT_EQ(error, net::ERROR_IO_PENDING);
                break;
            }
            resumes += resume ? 1 : 0;
            read.append(block.data(), buffers.bufferLength);
        }
        EXPECT_EQ(resumes, 1);
        EXPECT_TRUE(transfer.TakeResume());
        ASSERT_EQ(read.size(), taken);
        EXPECT_TRUE(read == Piece(0, taken)) << "the body came back out of order";

        // Resumed, the piece refused at the pause is taken now.
        EXPECT_EQ(transfer.OnBody(Piece(taken, pieceSize).data(), pieceSize), net::Transfer::Body::Taken);
    }
}

// A read that waits for the body is filled as the next piece comes, straight from
// it; what does not fit waits for the next read. Each case: the reader's buffer
// against the piece (smaller, equal, larger), the bytes in order either way.
TEST(TransferTest, AWaitingReadTakesTheNextPieceAndTheRestWaitsInOrder)
{
    struct Case {
        std::size_t buffer;
        std::size_t piece;
    };
    for (const Case &c :
         {Case{64 * 1024, 128 * 1024}, Case{128 * 1024, 128 * 1024}, Case{128 * 1024, 16 * 1024}, Case{1, 3}}) {
        SCOPED_TRACE(std::to_string(c.buffer) + " " + std::to_string(c.piece));
        Receiving receiving;
        net::Transfer &transfer = receiving.transfer;
        std::vector<char> block(c.buffer);
        net::InternetBuffers waiting;
        waiting.buffer = block.data();
        waiting.bufferLength = static_cast<std::uint32_t>(block.size());
        std::uint32_t error = 0;
        bool resume = false;
        ASSERT_FALSE(transfer.Read(waiting, error, resume));
        ASSERT_EQ(error, net::ERROR_IO_PENDING);

        const std::string first = Piece(0, c.piece);
        EXPECT_EQ(transfer.OnBody(first.data(), first.size()), net::Transfer::Body::Taken);
        ASSERT_EQ(waiting.bufferLength, std::min(c.buffer, c.piece));
        std::string read(block.data(), waiting.bufferLength);
        const std::string second = Piece(c.piece, c.piece);
        EXPECT_EQ(transfer.OnBody(second.data(), second.size()), net::Transfer::Body::Taken);
        transfer.OnFinished(0);
        for (;;) {
            net::InternetBuffers buffers;
            buffers.buffer = block.data();
            buffers.bufferLength = static_cast<std::uint32_t>(block.size());
            ASSERT_TRUE(transfer.Read(buffers, error, resume));
            if (buffers.bufferLength == 0)
                break;
            read.append(block.data(), buffers.bufferLength);
        }
        EXPECT_TRUE(read == Piece(0, 2 * c.piece)) << "the body came back out of order or incomplete";
    }
}
