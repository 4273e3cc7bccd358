#include "services/messaging/HtmlTextConverter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf.h"

namespace {

std::string Convert(const std::string &html, const std::u16string &before = {})
{
    Bstrlib::BString out(before);
    Trelin::messaging::HtmlTextConverter converter(&out);
    EXPECT_TRUE(converter.Convert(html.data(), html.size()));
    return platform::text::ToUtf8(out.view());
}

TEST(HtmlTextConverterTest, ShowsTheVisibleText)
{
    struct Case {
        const char *html;
        const char *text;
    } const cases[] = {
        {"<html><head><title>T</title></head><body>Hello<br>World</body></html>", "Hello\nWorld"},
        {"<p>a</p><p>b</p>", "a\nb"},
        {"<table><tr><td>x</td><td>y</td></tr></table>", "x y"},
        {"<table><tr><td>x</td></tr><tr><td>y</td></tr></table>", "x \ny"},
        {"<style>p { color: red }</style>shown", "shown"},
        {"<head><b>nested</b></head>after", "after"},
        {"<html>outside<body>inside</body></html>", "inside"},
        {"bare text", "bare text"},
        {"a  \r\n  b\n\n c", "a b c"},
        {"<div>\n  indented</div>", "indented"},
        {"&amp;lt; &quot;q&quot; &gt; &nbsp;x", "&lt; \"q\" >  x"},
        {"<html><head>only</head></html>", ""},
        {"<head><br></head>x", "x"},
        {"<HEAD>a<BR>b</HEAD>c", "c"},
        {"<b>unclosed <i>tags", "unclosed tags"},
        {"</p>stray end", "stray end"},
        {"<!-- comment -->a<!DOCTYPE html>b", "ab"},
        {"1 < 2 and 3<4", "1 < 2 and 3<4"},
        {"<a href=\"x>y\">link</a>", "link"},
        {"<img src=x/>after", "after"},
        {"<meta charset=\"utf-8\">caf\xC3\xA9", "caf\xC3\xA9"},
        {"text <b", "text"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Convert(c.html), c.text) << c.html;
}

// Every character reference decodes as a browser shows it in text.
TEST(HtmlTextConverterTest, DecodesEveryCharacterReference)
{
    struct Case {
        const char *html;
        const char *text;
    } const cases[] = {
        // Named, from the whole list of HTML, not only the first five.
        {"&euro; &pound; &eacute; &copy; &Omega; &hellip;", "\u20AC \u00A3 \u00E9 \u00A9 \u03A9 \u2026"},
        {"caf&eacute; &amp; bar", "caf\u00E9 & bar"},
        {"&CounterClockwiseContourIntegral;", "\u2233"},
        {"&Afr;", "\U0001D504"},
        {"&nvlt;", "<\u20D2"},
        {"&fjlig;", "fj"},
        // Names are case-sensitive.
        {"&Eacute;&EACUTE;", "\u00C9&EACUTE;"},
        // The legacy names also without ";", and the longest name that matches wins.
        {"&copy 2026 &amp", "\u00A9 2026 &"},
        {"&notit; &notin;", "\u00ACit; \u2209"},
        {"&ltx", "<x"},
        // Unknown names and a lone "&" stay as written.
        {"&bogus; & &; AT&T", "&bogus; & &; AT&T"},
        {"&euro", "&euro"},
        // Decimal and hexadecimal, ";" optional.
        {"&#65;&#x42;&#X43;&#68", "ABCD"},
        {"&#8364; &#x20ac; &#x1F600;", "\u20AC \u20AC \U0001F600"},
        {"&#0065;&#x0000041;", "AA"},
        // No digits: no reference.
        {"&#; &#x; &#xg; &#-1;", "&#; &#x; &#xg; &#-1;"},
        // Invalid numbers as browsers take them: 0, a surrogate and past U+10FFFF give
        // U+FFFD (however many digits), 128 to 159 are windows-1252.
        {"&#0;|&#xD800;|&#x110000;|&#99999999999999999999;", "\uFFFD|\uFFFD|\uFFFD|\uFFFD"},
        {"&#128; &#x99; &#x81;", "\u20AC \u2122 \u0081"},
        // Decoded once: a decoded "&" starts nothing new.
        {"&amp;lt; &amp;#65;", "&lt; &#65;"},
        // A no-break space is a blank that does not collapse.
        {"a&nbsp;&nbsp;&nbsp;b", "a   b"},
        {"a &#10;&#10; b", "a b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Convert(c.html), c.text) << c.html;
}

// Headings, paragraphs, list items, block quotes and table rows each start a line.
TEST(HtmlTextConverterTest, BlockElementsStartALine)
{
    struct Case {
        const char *html;
        const char *text;
    } const cases[] = {
        {"<h1>Big News</h1>Hello", "Big News\nHello"},
        {"a<h2>b</h2>c<h3>d</h3>e<h4>f</h4>g<h5>h</h5>i<h6>j</h6>k", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk"},
        {"before<p>para</p>after", "before\npara\nafter"},
        {"<ul><li>One</li><li>Two</li></ul>after", "One\nTwo\nafter"},
        {"<ol><li>unclosed<li>items</ol>", "unclosed\nitems"},
        {"said:<blockquote>quoted</blockquote>reply", "said:\nquoted\nreply"},
        {"<table><tr><td>A</td><td>B</td><tr><td>C</td></table>", "A B \nC"},
        {"x<TR>y", "x\ny"},
        {"<h1>Big News</h1><p>Hello friend &amp; welcome &euro; 5</p><ul><li>One</li><li>Two</li></ul>"
         "<table><tr><td>A</td><td>B</td></tr></table>",
         "Big News\nHello friend & welcome \u20AC 5\nOne\nTwo\nA B"},
        // Still one line break for many block ends, none at the ends.
        {"<p><p><li><h1>x</h1></li></p></p>", "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Convert(c.html), c.text) << c.html;
}

// A hostile run of references and digits stays linear and bounded.
TEST(HtmlTextConverterTest, LongRunsOfReferencesStayBounded)
{
    std::string html;
    for (int i = 0; i < 20000; ++i)
        html += "&CounterClockwiseContourIntegralX&&#";
    html += "&#" + std::string(100000, '9') + ";";
    const std::string text = Convert(html);
    EXPECT_EQ(text.size(), 20000 * std::string("&CounterClockwiseContourIntegralX&&#").size() + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "\uFFFD");
}

TEST(HtmlTextConverterTest, AppendsToTheOutputAndTrimsTheWhole)
{
    EXPECT_EQ(Convert("<p>b</p>", u"a\n"), "a\nb");
    EXPECT_EQ(Convert("x", u"  lead"), "leadx");
}

TEST(HtmlTextConverterTest, ABreakInADroppedRegionStillBreaksTheLine)
{
    EXPECT_EQ(Convert("a<head><br></head>b"), "a\nb");
    EXPECT_EQ(Convert("a<style></div></style>b"), "a\nb");
}

TEST(HtmlTextConverterTest, WithoutOutputNothingHappens)
{
    Trelin::messaging::HtmlTextConverter converter(nullptr);
    const std::string html = "<p>x</p><td>y</td>";
    EXPECT_TRUE(converter.Convert(html.data(), html.size()));
}

TEST(HtmlTextConverterTest, DeepAndUnterminatedInputStaysBounded)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "x";
    EXPECT_EQ(Convert(deep), "x");
    EXPECT_EQ(Convert("a<!-- never closed <p>b"), "a");
    EXPECT_EQ(Convert("a<p title=\"never closed>b"), "a");
}

} // namespace
