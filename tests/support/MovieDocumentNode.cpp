/*
 * Builds a document tree in memory: each call appends one tagged entry, so call order becomes file
 * order, and returns the node itself so that calls chain.
 */
#include "tests/support/MovieDocumentNode.h"

namespace testsupport {

MovieDocumentNode::MovieDocumentNode(std::u16string name) : name(std::move(name)) {}

MovieDocumentNode &MovieDocumentNode::Value(std::u16string valueName, MovieDocumentValue value)
{
    MovieDocumentEntry entry;
    entry.type = MovieDocumentEntry::ValueEntry;
    entry.name = std::move(valueName);
    entry.value = std::move(value);
    entries.push_back(std::move(entry));
    return *this;
}

MovieDocumentNode &MovieDocumentNode::Child(MovieDocumentNode node)
{
    MovieDocumentEntry entry;
    entry.type = MovieDocumentEntry::NodeEntry;
    // The writer takes the chunk's name from this child, so entry.name stays empty here.
    entry.node.push_back(std::move(node));
    entries.push_back(std::move(entry));
    return *this;
}

MovieDocumentNode &MovieDocumentNode::Raw(uint32_t kind, uint32_t nameHash, Blob payload)
{
    MovieDocumentEntry entry;
    entry.type = MovieDocumentEntry::RawEntry;
    // Kind and hash are kept as given, never checked or derived from a name.
    entry.rawKind = kind;
    entry.rawName = nameHash;
    entry.raw = std::move(payload);
    entries.push_back(std::move(entry));
    return *this;
}

} // namespace testsupport
