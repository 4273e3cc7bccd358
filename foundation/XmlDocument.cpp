/*
 * Turns a UTF-16 file into a UTF-8 buffer that rapidxml parses in place, then hands out the tree
 * as a node sharing the document or as nested Lua tables. Both routes go through ReadFile and
 * Parse. The tree's names and values point into m_text, so that buffer must stay unchanged while
 * the tree is in use.
 */
#include "foundation/XmlDocument.h"

#include "foundation/FileStream.h"
#include "foundation/XmlNesting.h"
#include "platform/script/Script.h"
#include "platform/text/Utf.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <vector>

namespace lodrin {

namespace {

using Node = rapidxml::xml_node<char>;

void PushUtf8(lua_State *L, const char *text, std::size_t size)
{
    lua_pushlstring(L, text, size);
}

// Converts element e into the table on top of the stack.
void Convert(lua_State *L, Node *e)
{
    // Each level leaves its T on the stack while its children convert, so room is reserved per
    // call; one level needs at most five slots of its own. Failure raises a Lua error.
    luaL_checkstack(L, 6, "XML document too deep");
    lua_newtable(L);  // T
    lua_pushliteral(L, "_value");
    PushUtf8(L, e->value(), e->value_size());
    lua_rawset(L, -3);
    if (e->first_attribute()) {
        lua_pushliteral(L, "_attribs");
        lua_newtable(L);
        for (auto *a = e->first_attribute(); a; a = a->next_attribute()) {
            PushUtf8(L, a->name(), a->name_size());
            PushUtf8(L, a->value(), a->value_size());
            lua_rawset(L, -3);
        }
        lua_rawset(L, -3);
    }
    // T is on top here, so it serves as P for each child. Text children are skipped, as their text
    // shows up only through _value.
    for (Node *child = e->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            Convert(L, child);

    // P is below T.
    PushUtf8(L, e->name(), e->name_size());
    // Three children named a show the cases: the first is stored as P.a itself, the second turns
    // P.a into a list {T1, T2} with _count 2, the third goes to index 3 and _count becomes 3.
    // Every path takes T off and leaves P on top, as the caller's loop needs.
    lua_rawget(L, -3);  // P[name]
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        PushUtf8(L, e->name(), e->name_size());
        lua_insert(L, -2);  // P, name, T
        lua_rawset(L, -3);
        return;
    }
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "_count");
        lua_rawget(L, -2);
        // A _count entry is what marks a list; a table without one is taken as a single earlier
        // element.
        if (!lua_isnil(L, -1)) {
            const int count = platform::script::ToInteger(L, -1) + 1;
            lua_pop(L, 1);  // P, T, list
            lua_pushliteral(L, "_count");
            platform::script::PushInteger(L, count);
            lua_rawset(L, -3);
            lua_insert(L, -2);  // P, list, T
            lua_rawseti(L, -2, count);
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
    }
    // P, T, old: a list of the old value and T.
    lua_newtable(L);  // P, T, old, L
    lua_pushliteral(L, "_count");
    platform::script::PushInteger(L, 2);
    lua_rawset(L, -3);
    lua_insert(L, -2);  // P, T, L, old
    lua_rawseti(L, -2, 1);
    lua_insert(L, -2);  // P, L, T
    lua_rawseti(L, -2, 2);
    PushUtf8(L, e->name(), e->name_size());
    lua_insert(L, -2);  // P, name, L
    lua_rawset(L, -3);
}

} // namespace

XmlDocument::XmlDocument() : m_document(std::make_unique<rapidxml::xml_document<char>>()) {}

XmlDocument::~XmlDocument() = default;

bool XmlDocument::Parse(const void *bytes, std::size_t size)
{
    // The old tree goes before the text it points into.
    m_document->clear();
    m_text.clear();
    // An odd last byte is dropped: 7 bytes make 3 units.
    const std::size_t units = size / 2;
    if (units == 0)
        return false;
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), bytes, units * 2);
    // A mark of either order is accepted; the text is never swapped.
    if (text[0] != 0xFEFF && text[0] != 0xFFFE)
        return false;
    std::u16string_view body(text);
    body.remove_prefix(1);
    // The text ends at its first NUL, as the in-place parse of the file did.
    body = body.substr(0, body.find(u'\0'));
    m_text = platform::text::ToUtf8(body);
    // Checked before parsing, because the parse recurses and also rewrites the buffer.
    if (!XmlNestsWithin(m_text.c_str(), kMaxDepth)) {
        m_text.clear();
        return false;
    }
    try {
        // The parser writes terminators and expanded entities into the buffer and relies on its
        // closing NUL, which std::string supplies.
        m_document->parse<0>(m_text.data());
    } catch (const rapidxml::parse_error &) {
        m_document->clear();
        m_text.clear();
        return false;
    }
    return true;
}

bool XmlDocument::ReadFile(const Bstrlib::BString &path)
{
    FileStream stream;
    if (!stream.Open(path, 3))
        return false;
    const int size = stream.GetSize();
    std::vector<char> bytes(std::size_t(size) + 2);
    const int read = stream.Read(bytes.data(), size);
    stream.Close();
    if (read <= 0)
        return false;
    // Only the bytes actually read are passed on, so a short read is parsed as far as it got.
    return Parse(bytes.data(), std::size_t(read));
}

XmlNode XmlDocument::Load(const Bstrlib::BString &path)
{
    // Shared, because the returned node and those reached from it keep the document alive.
    auto document = std::make_shared<XmlDocument>();
    if (!document->ReadFile(path))
        return {};
    Node *root = document->m_document->first_node();
    if (!root)
        return {};
    return XmlNode(std::move(document), root);
}

void XmlDocument::ToLuaTable(const Bstrlib::BString &path, const LuaObjectRef &table)
{
    lua_State *L = table.GetState();
    if (!L || table.GetType() != LUA_TTABLE)
        return;
    XmlDocument document;
    if (!document.ReadFile(path))
        return;
    Node *root = document.m_document->first_node(nullptr, 0, true);
    // A CDATA section ahead of the root element is a top-level node too, so the first node need
    // not be an element.
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    if (!root)
        return;
    const int top = lua_gettop(L);
    table.PushValue();
    Convert(L, root);
    // Convert leaves the caller's table on the stack; this takes it off. The local document may
    // then go, since Lua has copied the strings.
    lua_settop(L, top);
}

} // namespace lodrin
