#pragma once
// Writes binary movie documents (".tavra") from a tree description. The system
// only reads them; tests make their fixtures with this.
#include "tests/support/MovieDocumentNode.h"

#include <array>
#include <cstdint>
#include <string>

namespace testsupport {

class MovieDocumentWriter {
public:
    // The file bytes of a document whose top-level chunks are the given nodes.
    static Blob Write(const std::vector<MovieDocumentNode> &topLevel);
    static Blob Write(const MovieDocumentNode &root) { return Write(std::vector<MovieDocumentNode>{root}); }
    // The payload bytes a value is stored as.
    static Blob Encode(const MovieDocumentValue &value);

    static void WriteFile(const std::string &hostPath, const Blob &bytes);

    // Appends the start movie's stamp as one more top-level value chunk: its 64
    // payload bytes are a block A and A XOR the key, so the file ends with the
    // two blocks the shell checks and still reads as the same document.
    static void AppendStamp(Blob &bytes, const std::array<std::uint8_t, 32> &key);
};

} // namespace testsupport
