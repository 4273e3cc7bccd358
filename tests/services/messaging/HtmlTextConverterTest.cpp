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
        {"&#65; &eacute;", "&#65; &eacute;"},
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
