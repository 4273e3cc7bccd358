/*
 * Turns a parsed XML movie into a MovieDocumentNode tree by walking the elements recursively. Read
 * loads the bytes into an XmlDocumentBuffer and hands the first node to Element, which copies
 * attributes and child elements in document order. Text becomes a typed value in two places: a
 * Property's Value goes through PropertyValue, and a CharacterReference's Value is read as one
 * integer; other attributes stay UTF-16 text. Numeric kinds share Fields for parsing. Failures go
 * through Refuse, whose exception abandons the whole read, so no partial tree is returned.
 */
#include "tests/support/MovieXmlReader.h"

#include "tavra/src/XmlDocumentBuffer.h"
#include "tests/support/ScriptChunk.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace testsupport {

namespace {

using Node = tavra::XmlDocumentBuffer::Node;

// How a <Property> element's value is stored in the binary encoding.
enum class Kind { Text, Script, Int, Bool, Vector3, Size, Color, RectF, Vector3OrRectF };

// One row of the lookup table. Names are compared whole and case-sensitively, spaces included.
struct Typed {
    std::string_view name;
    Kind kind;
};

// The properties of the bundled movies by their names. "Viewport" is a list
// view's position triple and a camera's rectangle: its field count tells which.
constexpr Typed kProperties[] = {
    {"Instance Name", Kind::Text},     {"Name", Kind::Text},        {"String", Kind::Text},
    {"Font Name", Kind::Text},         {"Font Path", Kind::Text},   {"Texture Path", Kind::Text},
    {"Platform", Kind::Text},          {"Script", Kind::Script},    {"LibraryID", Kind::Int},
    {"Initial Play State", Kind::Int}, {"Font Size", Kind::Int},    {"Horizontal Alignment", Kind::Int},
    {"Vertical Alignment", Kind::Int}, {"Bold", Kind::Bool},        {"Multiline", Kind::Bool},
    {"Visible", Kind::Bool},           {"Position", Kind::Vector3}, {"Size", Kind::Size},
    {"Dimensions", Kind::Size},        {"Color", Kind::Color},      {"Viewport", Kind::Vector3OrRectF},
};

std::u16string Utf16(const char *text, size_t size)
{
    std::u16string out;
    tavra::AppendUtf16(out, text, size);
    return out;
}

// The view borrows the node's characters and carries their length, so it must not outlive the
// document.
std::string_view Name(const Node &node)
{
    return {node.name(), node.name_size()};
}

// Being noreturn lets value-returning functions end with a call to it.
[[noreturn]] void Refuse(const std::string &what)
{
    throw std::runtime_error("MovieXmlReader: " + what);
}

// The comma-separated whole numbers of a value's text form ("%d, %d, %d").
std::vector<int32_t> Fields(std::string_view text, const std::string &property)
{
    std::vector<int32_t> fields;
    // The bound includes text.size(), so an empty text or a trailing comma yields one last empty
    // field, which stoll rejects. "1, 2" gives "1" at 0 and " 2" at 2, then at becomes 5 and the
    // loop ends.
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string field(text.substr(at, end - at));
        size_t used = 0;
        long long value = 0;
        try {
            value = std::stoll(field, &used);
        } catch (const std::exception &) {
            Refuse("\"" + property + "\" is not a list of numbers: " + std::string(text));
        }
        // stoll skips leading blanks by itself but stops after the digits, so trailing spaces are
        // stepped over here; anything else left, as in "12x", is refused.
        while (used < field.size() && field[used] == ' ')
            ++used;
        if (used != field.size() || value < INT32_MIN || value > UINT32_MAX)
            Refuse("\"" + property + "\" is not a list of numbers: " + std::string(text));
        // Values above INT32_MAX are accepted as unsigned spellings of the same 32 bits:
        // 4294967295 becomes -1.
        fields.push_back(int32_t(uint32_t(value)));
        at = end + 1;
    }
    return fields;
}

// Callers index the result without checking, so the exact count is enforced here.
std::vector<int32_t> Fields(std::string_view text, const std::string &property, size_t count)
{
    std::vector<int32_t> fields = Fields(text, property);
    if (fields.size() != count)
        Refuse("\"" + property + "\" does not have " + std::to_string(count) + " fields: " + std::string(text));
    return fields;
}

// Takes the integer as the fixed-point number's raw representation; the text is not scaled.
lodrin::fixed Raw(int32_t raw)
{
    return lodrin::fixed::FromRaw(raw);
}

MovieDocumentValue PropertyValue(const std::string &property, std::string_view text)
{
    Kind kind = Kind::Text;
    bool known = false;
    for (const Typed &typed : kProperties) {
        if (typed.name == property) {
            kind = typed.kind;
            known = true;
        }
    }
    if (!known)
        Refuse("no type known for the property \"" + property + "\"");
    // Settles the ambiguous kind before the switch. Four fields mean a rectangle; any other count
    // is treated as a Vector3, whose case then refuses it unless it is three.
    if (kind == Kind::Vector3OrRectF)
        kind = Fields(text, property).size() == 4 ? Kind::RectF : Kind::Vector3;
    switch (kind) {
    case Kind::Text: return Utf16(text.data(), text.size());
    case Kind::Script: {
        // Binary movies carry their scripts compiled.
        const std::string source(text);
        Blob chunk = CompileChunk(source.c_str());
        if (chunk.empty())
            Refuse("the script of a property does not compile");
        return chunk;
    }
    case Kind::Int: return Fields(text, property, 1)[0];
    case Kind::Bool:
        if (text != "True" && text != "False")
            Refuse("\"" + property + "\" is neither True nor False: " + std::string(text));
        return text == "True";
    case Kind::Vector3: {
        const std::vector<int32_t> f = Fields(text, property, 3);
        return tavra::Vector3(Raw(f[0]), Raw(f[1]), Raw(f[2]));
    }
    case Kind::Size: {
        const std::vector<int32_t> f = Fields(text, property, 2);
        return tavra::Size(Raw(f[0]), Raw(f[1]));
    }
    case Kind::RectF: {
        const std::vector<int32_t> f = Fields(text, property, 4);
        return tavra::RectF(Raw(f[0]), Raw(f[1]), Raw(f[2]), Raw(f[3]));
    }
    case Kind::Color: {
        const std::vector<int32_t> f = Fields(text, property, 4);
        // Checked before narrowing, because a cast to uint8_t would silently turn 256 into 0.
        for (int32_t channel : f) {
            if (channel < 0 || channel > 255)
                Refuse("\"" + property + "\" has a channel out of range: " + std::string(text));
        }
        return tavra::Color(uint8_t(f[0]), uint8_t(f[1]), uint8_t(f[2]), uint8_t(f[3]));
    }
    case Kind::Vector3OrRectF: break;
    }
    Refuse("a property kind without an encoding");
}

MovieDocumentNode Element(const Node &element)
{
    const std::string_view name = Name(element);
    MovieDocumentNode node(Utf16(name.data(), name.size()));
    std::string property;
    // The property's name is looked up before the attribute loop because Value may be written
    // ahead of Name, and its type depends on that name.
    if (name == "Property") {
        const auto *attribute = element.first_attribute("Name");
        if (!attribute)
            Refuse("a <Property> without a name");
        property.assign(attribute->value(), attribute->value_size());
    }
    // A Property keeps its Name as a text value too: Name="Visible" Value="True" gives the text
    // "Visible" and the boolean true.
    for (const auto *attribute = element.first_attribute(); attribute; attribute = attribute->next_attribute()) {
        const std::string_view attributeName(attribute->name(), attribute->name_size());
        const std::string_view text(attribute->value(), attribute->value_size());
        std::u16string valueName = Utf16(attributeName.data(), attributeName.size());
        if (name == "Property" && attributeName == "Value")
            node.Value(std::move(valueName), PropertyValue(property, text));
        else if (name == "CharacterReference" && attributeName == "Value")
            node.Value(std::move(valueName), Fields(text, "CharacterReference", 1)[0]);
        else
            node.Value(std::move(valueName), Utf16(text.data(), text.size()));
    }
    // Whitespace between elements is layout and is dropped, while other text or CDATA is refused.
    // Further node types, such as comments, are skipped.
    for (const Node *child = element.first_node(); child; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element) {
            node.Child(Element(*child));
        } else if (child->type() == rapidxml::node_data || child->type() == rapidxml::node_cdata) {
            const std::string_view text(child->value(), child->value_size());
            if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
                Refuse("element text (a blob) in <" + std::string(name) + ">");
        }
    }
    return node;
}

} // namespace

MovieDocumentNode MovieXmlReader::Read(const void *bytes, size_t size)
{
    // The nodes belong to this buffer, so it has to stay alive until Element has copied everything
    // into the returned tree.
    boost::intrusive_ptr<tavra::XmlDocumentBuffer> buffer(new tavra::XmlDocumentBuffer);
    if (!buffer->LoadBytes(bytes, size))
        Refuse("not a UTF-16 XML document");
    const Node *root = buffer->GetDocument()->first_node();
    if (!root)
        Refuse("a document without an element");
    return Element(*root);
}

MovieDocumentNode MovieXmlReader::ReadFile(const std::string &hostPath)
{
    std::ifstream file(hostPath, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Stream buffer iterators bypass the stream's state flags, so what this catches is the failure
    // left by opening the file. An empty file passes and reaches Read with size 0.
    if (!file.eof() && !file)
        Refuse("cannot read " + hostPath);
    return Read(bytes.data(), bytes.size());
}

} // namespace testsupport
