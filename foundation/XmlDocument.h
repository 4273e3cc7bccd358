#pragma once
// An XML file of the shell, read whole and parsed in place. Files are UTF-16 and
// start with a byte-order mark; the parser misreads UTF-16 units whose low byte
// looks like markup, so the text is parsed as UTF-8 and names and values are
// converted back as they are read. Failures are silent: an invalid node, or a
// table left as it was.
#include <concepts>
#include <memory>
#include <string>

#include "foundation/BString.h"
#include "foundation/LuaObjectRef.h"
#include "foundation/XmlNode.h"

namespace rapidxml {
template <class Ch>
class xml_document;
}

namespace lodrin {

class XmlDocument {
public:
    // Deeper element nesting is refused before parsing: the parser recurses once per level.
    static constexpr int kMaxDepth = 1024;

    XmlDocument();
    virtual ~XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // The root element of the file at the device path, or an invalid node.
    static XmlNode Load(const Bstrlib::BString &path);
    // A location (lodrin::URL and kin) by its text.
    template <class Location>
        requires requires(const Location &l) { { l.ToString() } -> std::convertible_to<Bstrlib::BString>; }
    static XmlNode Load(const Location &location)
    {
        return Load(Bstrlib::BString(location.ToString()));
    }

    // Stores the file's elements in the referenced script table (nothing unless it is one).
    static void ToLuaTable(const Bstrlib::BString &path, const LuaObjectRef &table);
    template <class Location>
        requires requires(const Location &l) { { l.ToString() } -> std::convertible_to<Bstrlib::BString>; }
    static void ToLuaTable(const Location &location, const LuaObjectRef &table)
    {
        ToLuaTable(Bstrlib::BString(location.ToString()), table);
    }

    // Parses a file's bytes (byte-order mark first); false when they are not a document.
    bool Parse(const void *bytes, std::size_t size);
    bool ReadFile(const Bstrlib::BString &path);

    rapidxml::xml_document<char> &Document() noexcept { return *m_document; }

private:
    std::string m_text;
    std::unique_ptr<rapidxml::xml_document<char>> m_document;
};

} // namespace lodrin
