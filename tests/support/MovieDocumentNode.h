#pragma once
// A description of a binary movie document's tree, for tests to write with
// MovieDocumentWriter and compare against what the reader gives back.
#include "tavra/include/Color.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace testsupport {

using Blob = std::vector<uint8_t>;

// Every kind of value a document holds.
using MovieDocumentValue = std::variant<Blob, tavra::Vector3, tavra::Vector2, tavra::RectF, tavra::Rect, tavra::Size,
                                        tavra::Color, std::u16string, int, bool>;

struct MovieDocumentEntry;

struct MovieDocumentNode {
    // Out of line: the entries' type is still incomplete here.
    explicit MovieDocumentNode(std::u16string name = {});

    MovieDocumentNode &Value(std::u16string valueName, MovieDocumentValue value);
    MovieDocumentNode &Child(MovieDocumentNode node);
    // A chunk written as given: any kind, any name hash, any bytes.
    MovieDocumentNode &Raw(uint32_t kind, uint32_t nameHash, Blob payload);

    std::u16string name;
    // Values, child nodes and raw chunks in file order.
    std::vector<MovieDocumentEntry> entries;
};

struct MovieDocumentEntry {
    enum Type { ValueEntry, NodeEntry, RawEntry };

    Type type = ValueEntry;
    std::u16string name;
    MovieDocumentValue value;
    std::vector<MovieDocumentNode> node; // the one child of a NodeEntry
    uint32_t rawKind = 0;
    uint32_t rawName = 0;
    Blob raw;
};

} // namespace testsupport
