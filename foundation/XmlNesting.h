#pragma once
// How deep the XML parser would descend into a text. The parser recurses once per
// element level, so a text that nests deeper than the caller allows must be refused
// before it is parsed. This reads the text with the parser's own grammar and
// character classes (declarations, comments, sections, quoted values and closing
// tags are passed over exactly where the parser passes over them), so nesting
// hidden inside markup that the parser skips cannot go unseen, and markup that
// only looks like an element inside skipped text is not counted.
#include <cstddef>

namespace lodrin {

// False when the parser would enter elements deeper than limit (elements with
// contents, each inside the one before; an empty element opens no level). A text that the
// parser refuses anyway answers true from the point where the parser would fail.
// text ends with a NUL, as the parser's own input does.
bool XmlNestsWithin(const char *text, int limit);

} // namespace lodrin
