#pragma once
// Writes binary movie documents (".tavra") from a tree description. The system
// only reads them; tests make their fixtures with this.
#include "tests/support/MovieDocumentNode.h"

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
};

} // namespace testsupport
