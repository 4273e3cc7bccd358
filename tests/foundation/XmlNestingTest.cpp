// The nesting check must see every element the parser enters, and only those:
// each case is checked against the parser itself, whose tree depth is measured.
#include "foundation/XmlDocument.h"
#include "foundation/XmlNesting.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Repeat(const std::string &part, int times)
{
    std::string text;
    text.reserve(part.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// Element depth of a parsed tree, walked without recursion.
int TreeDepth(rapidxml::xml_node<char> *root)
{
    int deepest = 0;
    std::vector<std::pair<rapidxml::xml_node<char> *, int>> pending{{root, 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (auto *child = node->first_node(); child; child = child->next_sibling())
            if (child->type() == rapidxml::node_element)
                pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

// Depth the parser reaches; only called for texts whose nesting stays small.
int ParsedDepth(std::string text)
{
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error &) {
        return -1;
    }
    return TreeDepth(&document);
}

struct Case {
    const char *what;
    std::string text;
    int depth; // as the parser reads it (no empty elements, so the tree depth)
};

// Small texts, where the parser's own depth can be measured safely.
std::vector<Case> SmallCases()
{
    return {
        {"plain", "<a><b><c></c></b></a>", 3},
        {"declaration hides closing tags", "<!x </a </a </a><a><a><a></a></a></a>", 3},
        {"closing tag inside a declaration", Repeat("<a><!x </a>", 4) + Repeat("</a>", 4), 4},
        {"doctype subset holds '>'", "<!DOCTYPE d [ <!ENTITY e '>'> </a> ]><a><b></b></a>", 2},
        {"comment holds tags", "<a><!-- <b><c><d> --><b></b></a>", 2},
        {"section holds tags", "<a><![CDATA[<b><c><d>]]><b></b></a>", 2},
        {"processing instruction holds tags", "<?x <b><c> ?><a><b></b></a>", 2},
        {"quoted '>' and '/>' in values", "<a x='>' y=\"/>\"><b z='</a>'><c></c></b></a>", 3},
        {"text holds '>'", "<a>></a>", 1},
        {"unclosed declaration", "<a><!x <b><c>", -1},
        {"utf-8 mark first", "\xEF\xBB\xBF<a><b></b></a>", 2},
    };
}

TEST(XmlNestingTest, CountsWhatTheParserEntersExactly)
{
    for (const Case &c : SmallCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ParsedDepth(c.text), c.depth);
        if (c.depth < 0)
            continue;
        EXPECT_TRUE(lodrin::XmlNestsWithin(c.text.c_str(), c.depth));
        EXPECT_FALSE(lodrin::XmlNestsWithin(c.text.c_str(), c.depth - 1));
    }
    // The parser does not descend into an empty element.
    EXPECT_TRUE(lodrin::XmlNestsWithin("<a><b/><c x='1' /></a>", 1));
}

// Nesting far beyond the parser's stack, hidden from a count that runs beside the
// parser; each is refused before parsing, by both document readers.
TEST(XmlNestingTest, DeepNestingBehindMarkupIsRefused)
{
    const int deep = 200000;
    const std::vector<std::pair<const char *, std::string>> hostile = {
        {"closing tags inside a declaration", "<!x " + Repeat("</a", deep) + ">" + Repeat("<a>", deep)},
        {"declarations swallow closing tags", Repeat("<a><!x </a>", deep)},
        {"doctype subset swallows closing tags", "<!DOCTYPE d [" + Repeat("</a>", deep) + "]>" + Repeat("<a>", deep)},
        {"plain", Repeat("<a>", deep)},
    };
    for (const auto &[what, text] : hostile) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(lodrin::XmlNestsWithin(text.c_str(), lodrin::XmlDocument::kMaxDepth));
        lodrin::XmlDocument document;
        const std::string bytes = testsupport::Utf16Le(text);
        EXPECT_FALSE(document.Parse(bytes.data(), bytes.size()));
    }
}

TEST(XmlNestingTest, TheLimitItselfIsAccepted)
{
    const int limit = lodrin::XmlDocument::kMaxDepth;
    const std::string atLimit = "<!DOCTYPE d [<!x>]>" + Repeat("<a><!x </a>", 3) + Repeat("<a>", limit - 3) +
                                Repeat("</a>", limit);
    lodrin::XmlDocument document;
    std::string bytes = testsupport::Utf16Le(atLimit);
    ASSERT_TRUE(document.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(TreeDepth(&document.Document()), limit);
    // Nothing the parser enters is ever deeper than the limit; an empty element is
    // one level below the deepest open one.
    bytes = testsupport::Utf16Le(Repeat("<a>", limit) + "<b/>" + Repeat("</a>", limit));
    ASSERT_TRUE(document.Parse(bytes.data(), bytes.size()));
    EXPECT_EQ(TreeDepth(&document.Document()), limit + 1);

    bytes = testsupport::Utf16Le("<b>" + atLimit + "</b>");
    EXPECT_FALSE(document.Parse(bytes.data(), bytes.size()));
}

} // namespace
