/*
 * Builds a movie document tree in memory and can write it out as UTF-16 XML. Tree takes no input
 * and uses no clock or random value, so repeated calls describe the same document.
 * XmlWriter::Write takes the root, Node walks down from it depth first and appends to one shared
 * text, and only the finished text is turned into bytes. ValueText and Base64 give the text of
 * single values and keep no state.
 */
#pragma once
// The 5,000-node movie that the movie-load benchmark builds, in both encodings
// from one tree: 50 scenes of 100 named sprites, each sprite with a position,
// a size, a colour and a visibility, as a page of icons would have them.
#include "tavra/include/Color.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieXmlText.h"

#include <cstdio>
#include <string>
#include <variant>

namespace benchmovie {

constexpr int kScenes = 50;
constexpr int kSpritesPerScene = 100;
constexpr int kSprites = kScenes * kSpritesPerScene; // 5,000

// Widens char by char without decoding UTF-8, so it is right for ASCII only, which the generated
// names and numbers are.
inline std::u16string Text(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

inline testsupport::MovieDocumentNode Tree()
{
    using namespace testsupport;
    using lodrin::fixed;
    MovieDocumentNode movie(u"Movie");
    movie.Child(Property(u"Platform", std::u16string(u"GLESPlatform")));
    movie.Child(Property(u"Dimensions", tavra::Size(fixed::FromInt(480), fixed::FromInt(640))));
    movie.Child(MovieDocumentNode(u"LibraryManager"));
    for (int s = 0; s < kScenes; ++s) {
        std::vector<MovieDocumentNode> sprites;
        for (int n = 0; n < kSpritesPerScene; ++n) {
            // The names start again at Sprite_0 in each scene, so a sprite name is unique only
            // within its scene.
            MovieDocumentNode sprite = Object(u"GLESSprite2D", Text("Sprite_" + std::to_string(n)));
            // Ten columns of 48 by ten rows of 64 fill the 480 by 640 page, with y going negative
            // down the rows: n = 57 is column 7, row 5, so (336, -320).
            sprite.Child(Property(u"Position", tavra::Vector3(fixed::FromInt(n % 10 * 48), fixed::FromInt(-(n / 10) * 64),
                                                             fixed())));
            sprite.Child(Property(u"Size", tavra::Size(fixed::FromInt(48), fixed::FromInt(64))));
            sprite.Child(Property(u"Color", tavra::Color(255, 255, 255, 255)));
            sprite.Child(Property(u"Visible", true));
            sprites.push_back(std::move(sprite));
        }
        MovieDocumentNode scene(u"Scene");
        scene.Child(Property(u"Instance Name", Text("Page_" + std::to_string(s))));
        scene.Child(Children(std::move(sprites)));
        movie.Child(std::move(scene));
    }
    return movie;
}

// The tree as a UTF-16 XML document (with its byte-order mark): values become
// attributes in their text forms, a blob the element's base64 text.
class XmlWriter {
public:
    static std::string Write(const testsupport::MovieDocumentNode &root)
    {
        XmlWriter writer;
        writer.m_text = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";
        writer.Node(root);
        std::string bytes = "\xff\xfe";
        // The low byte goes first, to agree with the ff fe mark: u'<' (0x003c) becomes 3c 00.
        for (char16_t unit : writer.m_text) {
            bytes += char(unit & 0xff);
            bytes += char(unit >> 8);
        }
        return bytes;
    }

private:
    // Passes over the entries twice, since attributes must be written before the start tag closes
    // and child elements after it. Values therefore come out ahead of child nodes, whatever their
    // order in the tree. Of several blobs in one node, only the last is kept as the body.
    void Node(const testsupport::MovieDocumentNode &node)
    {
        using testsupport::MovieDocumentEntry;
        m_text += u"<" + node.name;
        std::u16string body;
        for (const MovieDocumentEntry &entry : node.entries) {
            if (entry.type != MovieDocumentEntry::ValueEntry)
                continue;
            if (const auto *blob = std::get_if<testsupport::Blob>(&entry.value))
                body = Base64(*blob);
            else
                m_text += u" " + entry.name + u"=\"" + testsupport::XmlEscaped(ValueText(entry.value)) + u"\"";
        }
        m_text += u">" + body;
        for (const MovieDocumentEntry &entry : node.entries) {
            if (entry.type == MovieDocumentEntry::NodeEntry)
                Node(entry.node.at(0));
        }
        m_text += u"</" + node.name + u">\n";
    }

    static std::u16string Number(long long value) { return Text(std::to_string(value)); }

    static std::u16string ValueText(const testsupport::MovieDocumentValue &value)
    {
        // Fixed-point parts are written as their raw integers, not as decimals, so no rounding
        // comes in.
        if (const auto *v = std::get_if<tavra::Vector3>(&value))
            return Number(v->x.Raw()) + u", " + Number(v->y.Raw()) + u", " + Number(v->z.Raw());
        if (const auto *v = std::get_if<tavra::Size>(&value))
            return Number(v->width.Raw()) + u", " + Number(v->height.Raw());
        if (const auto *v = std::get_if<tavra::Color>(&value))
            return Number(v->r) + u", " + Number(v->g) + u", " + Number(v->b) + u", " + Number(v->a);
        if (const auto *v = std::get_if<std::u16string>(&value))
            return *v;
        if (const auto *v = std::get_if<int>(&value))
            return Number(*v);
        if (const auto *v = std::get_if<bool>(&value))
            return *v ? u"True" : u"False";
        // Stops the program rather than time a document that lacks a value. Blobs also end here if
        // passed in, as Node handles them itself.
        std::fputs("MovieLoad.h: a value type the XML writer does not know\n", stderr);
        std::abort();
    }

    static std::u16string Base64(const testsupport::Blob &bytes)
    {
        static const char16_t digits[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::u16string out;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            // Packs three bytes into 24 bits, with zeros for those past the end. A lone byte 0x4d
            // gives 0x4d0000, whose first two digits are 19 and 16, so the text is "TQ==".
            const uint32_t chunk = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                                   (i + 2 < bytes.size() ? bytes[i + 2] : 0);
            out += digits[chunk >> 18 & 63];
            out += digits[chunk >> 12 & 63];
            out += i + 1 < bytes.size() ? digits[chunk >> 6 & 63] : u'=';
            out += i + 2 < bytes.size() ? digits[chunk & 63] : u'=';
        }
        return out;
    }

    std::u16string m_text;
};

} // namespace benchmovie
