#include "foundation/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace lodrin {

namespace {

using Classes = rapidxml::internal::lookup_tables<0>;

bool IsSpace(char c)
{
    return Classes::lookup_whitespace[static_cast<unsigned char>(c)] != 0;
}

bool IsNameChar(char c)
{
    return Classes::lookup_node_name[static_cast<unsigned char>(c)] != 0;
}

bool IsAttributeNameChar(char c)
{
    return Classes::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

const char *SkipSpace(const char *p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Just past the first `end` at or after p; null when the text ends first.
const char *After(const char *p, const char *end)
{
    const char *found = std::strstr(p, end);
    return found ? found + std::strlen(end) : nullptr;
}

const char *AfterDoctype(const char *p)
{
    while (*p != '>') {
        if (*p == '\0')
            return nullptr;
        if (*p != '[') {
            ++p;
            continue;
        }
        // Internal subsets nest by brackets and may hold '>'.
        ++p;
        for (int brackets = 1; brackets > 0; ++p) {
            if (*p == '[')
                ++brackets;
            else if (*p == ']')
                --brackets;
            else if (*p == '\0')
                return nullptr;
        }
    }
    return p + 1;
}

enum class Markup { Other, EmptyElement, OpenElement };

// An element's start tag from its name on.
const char *AfterStartTag(const char *p, Markup &kind)
{
    const char *name = p;
    while (IsNameChar(*p))
        ++p;
    if (p == name)
        return nullptr;
    p = SkipSpace(p);
    while (IsAttributeNameChar(*p)) {
        ++p;
        while (IsAttributeNameChar(*p))
            ++p;
        p = SkipSpace(p);
        if (*p != '=')
            return nullptr;
        p = SkipSpace(p + 1);
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return nullptr;
        ++p;
        while (*p != quote && *p != '\0')
            ++p;
        if (*p != quote)
            return nullptr;
        p = SkipSpace(p + 1);
    }
    if (*p == '>') {
        kind = Markup::OpenElement;
        return p + 1;
    }
    if (p[0] == '/' && p[1] == '>') {
        kind = Markup::EmptyElement;
        return p + 2;
    }
    return nullptr;
}

// The markup after a '<' that does not close an element; null where the parser fails.
const char *AfterMarkup(const char *p, Markup &kind)
{
    kind = Markup::Other;
    if (*p == '?')
        return After(p + 1, "?>");
    if (*p != '!')
        return AfterStartTag(p, kind);
    if (p[1] == '-' && p[2] == '-')
        return After(p + 3, "-->");
    if (std::strncmp(p + 1, "[CDATA[", 7) == 0)
        return After(p + 8, "]]>");
    if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && IsSpace(p[8]))
        return AfterDoctype(p + 9);
    // Any other "<!" is passed over up to the first '>', whatever it holds.
    const char *end = std::strchr(p + 1, '>');
    return end ? end + 1 : nullptr;
}

} // namespace

bool XmlNestsWithin(const char *text, int limit)
{
    if (!text)
        return true;
    const char *p = text;
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    for (;;) {
        p = SkipSpace(p);
        if (*p == '\0')
            return true;
        if (*p != '<') {
            if (depth == 0)
                return true;
            // Character data runs to the next markup.
            while (*p != '<' && *p != '\0')
                ++p;
            continue;
        }
        if (depth > 0 && p[1] == '/') {
            p += 2;
            while (IsNameChar(*p))
                ++p;
            p = SkipSpace(p);
            if (*p != '>')
                return true;
            ++p;
            --depth;
            continue;
        }
        Markup kind = Markup::Other;
        p = AfterMarkup(p + 1, kind);
        if (!p)
            return true;
        // An empty element opens no level: the parser does not descend into it.
        if (kind == Markup::OpenElement && ++depth > limit)
            return false;
    }
}

} // namespace lodrin
