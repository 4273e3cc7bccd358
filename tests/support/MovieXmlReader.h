#pragma once
// Reads an XML movie document (".tvx") into a tree description, so that the same
// movie can be written in the binary encoding with MovieDocumentWriter. The XML
// form keeps every value as text; the binary form stores each value as its
// property's type, so a property's value is typed by its name through a table of
// the properties movies use. A name the table lacks, a text that does not fit its
// type, or element text (a blob) the reader does not take fails the read with an
// exception naming what it met, rather than write a value the engine would read
// otherwise than from the XML.
#include "tests/support/MovieDocumentNode.h"

#include <cstddef>
#include <string>

namespace testsupport {

class MovieXmlReader {
public:
    // The document's root element; the bytes are the file's (byte-order mark first).
    static MovieDocumentNode Read(const void *bytes, size_t size);
    static MovieDocumentNode ReadFile(const std::string &hostPath);
};

} // namespace testsupport
