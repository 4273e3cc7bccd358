#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A reader of the body, into a buffer of its own or handed the pieces whole (the
// transfer's piece and the reader's string exchanged), up to `most` bytes a read.
// A waiting read's buffers are the transfer's to fill until it completes: they
// live with the reader.
struct Reader {
    net::Transfer *transfer = nullptr;
    bool pieces = false;
    std::vector<char> block;
    std::string piece;
    net::InternetBuffers buffers;

    Reader(net::Transfer &from, bool handedPieces, std::size_t most)
        : transfer(&from), pieces(handedPieces), block(most)
    {}
    // Starts a read; true when it completed at once.
    bool Read(std::uint32_t &error, bool &resume)
    {
        buffers.buffer = pieces ? nullptr : block.data();
        buffers.piece = pieces ? &piece : nullptr;
        buffers.bufferLength = static_cast<std::uint32_t>(block.size());
        return transfer->Read(buffers, error, resume);
    }
    // What the last completed read brought.
    std::string Got() const
    {
        if (!pieces)
            return std::string(block.data(), buffers.bufferLength);
        EXPECT_EQ(piece.size(), buffers.bufferLength);
        return piece.substr(0, buffers.bufferLength);
    }
};

} // namespace

// A body that arrives faster than its reader reads waits in the transfer's memory
// until the transfer pauses; the download of a large file then holds a few pieces,
// not a mebibyte and more. Whatever the piece size, what was taken comes out
// whole and in order once read, and the transfer is told to resume once the
// reader has caught up.
TEST(TransferTest, AFastBodyForASlowReaderWaitsInBoundedMemoryAndArrivesWhole)
{
    constexpr std::size_t kMostHeld = 384 * 1024;
    for (const auto &[handedPieces, pieceSize] :
         {std::pair{false, std::size_t(16 * 1024)}, std::pair{false, std::size_t(128 * 1024)},
          std::pair{false, std::size_t(100'000)}, std::pair{true, std::size_t(16 * 1024)},
          std::pair{true, std::size_t(128 * 1024)}, std::pair{true, std::size_t(100'000)}}) {
        SCOPED_TRACE(std::to_string(pieceSize) + (handedPieces ? " handed pieces" : " into a buffer"));
        Receiving receiving;
        net::Transfer &transfer = receiving.transfer;

        std::size_t taken = 0;
        while (transfer.OnBody(Piece(taken, pieceSize).data(), pieceSize) == net::Transfer::Body::Taken) {
            taken += pieceSize;
            ASSERT_LE(taken, kMostHeld) << "the transfer did not pause for its reader";
        }
        EXPECT_GT(taken, 0u);

        // The reader reads it all back, 64 KiB at a time; a resume is asked for once.
        // Small pieces come a full read at a time, as a file is best written.
        Reader reader(transfer, handedPieces, 64 * 1024);
        std::string read;
        std::vector<std::size_t> reads;
        int resumes = 0;
        for (;;) {
            std::uint32_t error = 0;
            bool resume = false;
            if (!reader.Read(error, resume)) {
                EXPECT_EQ(error, net::ERROR_IO_PENDING);
                break;
            }
            resumes += resume ? 1 : 0;
            read += reader.Got();
            reads.push_back(reader.buffers.bufferLength);
        }
        if (pieceSize < 64 * 1024) {
            EXPECT_EQ(std::count(reads.begin(), reads.end() - 1, 64 * 1024), std::ptrdiff_t(reads.size() - 1));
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
// against the piece (smaller, equal, larger), the bytes in order either way, read
// into a buffer or handed over as pieces.
TEST(TransferTest, AWaitingReadTakesTheNextPieceAndTheRestWaitsInOrder)
{
    struct Case {
        std::size_t buffer;
        std::size_t piece;
        bool handedPieces;
    };
    for (const Case &c :
         {Case{64 * 1024, 128 * 1024, false}, Case{128 * 1024, 128 * 1024, false}, Case{128 * 1024, 16 * 1024, false},
          Case{1, 3, false}, Case{5, 3, false}, Case{64 * 1024, 128 * 1024, true}, Case{128 * 1024, 128 * 1024, true},
          Case{128 * 1024, 16 * 1024, true}, Case{1, 3, true}, Case{5, 3, true}}) {
        SCOPED_TRACE(std::to_string(c.buffer) + " " + std::to_string(c.piece) +
                     (c.handedPieces ? " handed pieces" : " into a buffer"));
        Receiving receiving;
        net::Transfer &transfer = receiving.transfer;
        Reader reader(transfer, c.handedPieces, c.buffer);
        std::uint32_t error = 0;
        bool resume = false;
        ASSERT_FALSE(reader.Read(error, resume));
        ASSERT_EQ(error, net::ERROR_IO_PENDING);

        const std::string first = Piece(0, c.piece);
        EXPECT_EQ(transfer.OnBody(first.data(), first.size()), net::Transfer::Body::Taken);
        ASSERT_EQ(reader.buffers.bufferLength, std::min(c.buffer, c.piece));
        std::string read = reader.Got();
        // The next piece waits and is read; the one after waits (handed pieces: in
        // the storage the reader gave back), then the rest is read to the end.
        const std::string second = Piece(c.piece, c.piece);
        EXPECT_EQ(transfer.OnBody(second.data(), second.size()), net::Transfer::Body::Taken);
        ASSERT_TRUE(reader.Read(error, resume));
        read += reader.Got();
        const std::string third = Piece(2 * c.piece, c.piece);
        EXPECT_EQ(transfer.OnBody(third.data(), third.size()), net::Transfer::Body::Taken);
        transfer.OnFinished(0);
        for (;;) {
            ASSERT_TRUE(reader.Read(error, resume));
            if (reader.buffers.bufferLength == 0)
                break;
            read += reader.Got();
        }
        EXPECT_TRUE(read == Piece(0, 3 * c.piece)) << "the body came back out of order or incomplete";
    }
}
