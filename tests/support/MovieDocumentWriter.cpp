/*
 * Turns node trees into the bytes of a binary document. Everything is a chunk: a 12-byte header of
 * kind, name hash and payload length, then the payload. WriteEntries and WriteNode call each other
 * down the tree, finishing a child's payload before its header is written, because the header
 * needs the length. Encode produces the payloads of values, and AppendStamp adds one more chunk to
 * bytes that are already complete.
 */
#include "tests/support/MovieDocumentWriter.h"

#include "tavra/include/NameHash.h"

#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

// Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(Blob &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutI32(Blob &out, int32_t v)
{
    PutU32(out, uint32_t(v));
}

// The length counts the payload alone. A bool value has 4 payload bytes, so its header says 4 and
// the whole chunk takes 16.
void PutChunk(Blob &out, uint32_t kind, uint32_t name, const Blob &payload)
{
    PutU32(out, kind);
    PutU32(out, name);
    PutU32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

uint32_t Hash(const std::u16string &name)
{
    return NameHash(name.c_str());
}

Blob WriteNode(const MovieDocumentNode &node);

Blob WriteEntries(const std::vector<MovieDocumentEntry> &entries)
{
    Blob out;
    for (const MovieDocumentEntry &entry : entries) {
        switch (entry.type) {
        case MovieDocumentEntry::ValueEntry:
            // Kind 2 marks a value and kind 1 a node; names are stored only as hashes.
            PutChunk(out, 2, Hash(entry.name), MovieDocumentWriter::Encode(entry.value));
            break;
        case MovieDocumentEntry::NodeEntry:
            // at(0) throws if a NodeEntry was put together without its child.
            PutChunk(out, 1, Hash(entry.node.at(0).name), WriteNode(entry.node.at(0)));
            break;
        case MovieDocumentEntry::RawEntry:
            PutChunk(out, entry.rawKind, entry.rawName, entry.raw);
            break;
        }
    }
    return out;
}

Blob WriteNode(const MovieDocumentNode &node)
{
    return WriteEntries(node.entries);
}

// Visitor with one overload for each alternative of MovieDocumentValue. out must start empty,
// since the Blob and Color overloads assign to it while the others append.
struct Encoder {
    Blob &out;
    void operator()(const Blob &v) { out = v; }
    void operator()(const tavra::Vector3 &v)
    {
        PutI32(out, v.x.Raw());
        PutI32(out, v.y.Raw());
        PutI32(out, v.z.Raw());
    }
    void operator()(const tavra::Vector2 &v)
    {
        PutI32(out, v.x.Raw());
        PutI32(out, v.y.Raw());
    }
    void operator()(const tavra::RectF &v)
    {
        for (lodrin::fixed f : {v.x, v.y, v.width, v.height})
            PutI32(out, f.Raw());
    }
    void operator()(const tavra::Rect &v)
    {
        for (int32_t i : {v.x, v.y, v.width, v.height})
            PutI32(out, i);
    }
    void operator()(const tavra::Size &v)
    {
        PutI32(out, v.width.Raw());
        PutI32(out, v.height.Raw());
    }
    void operator()(const tavra::Color &v) { out = {v.r, v.g, v.b, v.a}; }
    void operator()(const std::u16string &v)
    {
        // UTF-16, low byte first, closed by a two-byte zero: u"Hi" becomes 48 00 69 00 00 00, and
        // an empty string is just 00 00.
        for (char16_t c : v) {
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
        }
        out.push_back(0);
        out.push_back(0);
    }
    void operator()(int v) { PutI32(out, v); }
    void operator()(bool v) { PutI32(out, v ? 1 : 0); }
};

} // namespace

Blob MovieDocumentWriter::Write(const std::vector<MovieDocumentNode> &topLevel)
{
    Blob out;
    for (const MovieDocumentNode &node : topLevel)
        PutChunk(out, 1, Hash(node.name), WriteNode(node));
    return out;
}

Blob MovieDocumentWriter::Encode(const MovieDocumentValue &value)
{
    Blob out;
    std::visit(Encoder{out}, value);
    return out;
}

void MovieDocumentWriter::WriteFile(const std::string &hostPath, const Blob &bytes)
{
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one check covers both opening
    // and writing.
    if (!file)
        throw std::runtime_error("MovieDocumentWriter::WriteFile could not write " + hostPath);
}

} // namespace testsupport

namespace testsupport {

// Adds 76 bytes: a 12-byte header and a 64-byte payload made of a 32-byte block and the same block
// XORed with key. Call it after Write, so that the chunk lands at the top level behind the last
// node.
void MovieDocumentWriter::AppendStamp(Blob &bytes, const std::array<std::uint8_t, 32> &key)
{
    const std::uint32_t header[3] = {2, 0, 64}; // a value chunk no lookup names
    for (std::uint32_t field : header)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(std::uint8_t(field >> shift));
    std::array<std::uint8_t, 32> block{};
    // A fixed pattern, cut to 8 bits, so equal keys give equal stamps: it starts 11, 48, 85, and
    // at i = 7 the sum 270 wraps to 14.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::uint8_t(i * 37 + 11);
    bytes.insert(bytes.end(), block.begin(), block.end());
    for (std::size_t i = 0; i < block.size(); ++i)
        bytes.push_back(std::uint8_t(block[i] ^ key[i]));
}

} // namespace testsupport
