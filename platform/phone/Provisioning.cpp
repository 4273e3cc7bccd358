/*
 * Parses a provisioning document, stores the parameters found under its "Sync" characteristic in
 * the registry, and writes the same tree out again as the answer. Apply does the storing and Write
 * the answering, both walking the tree recursively and asking InSync whether a parameter counts.
 * Apply runs first, so a query in the same document sees the values just set.
 */
#include "platform/phone/Provisioning.h"

#include <rapidxml/rapidxml.hpp>

#include <string_view>
#include <vector>

#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/Recorder.h"
#include "platform/text/Utf.h"

namespace platform::phone {

using registry::Key;
namespace {

// Provisioning documents are a few lines; the bound also bounds how deep the
// (recursive) parse and walks below can nest.
constexpr std::size_t kMaxDocument = 8 * 1024;
const std::u16string kSyncKey = std::u16string(registry::kEmulationKey) + u"\\Sync";

std::string_view Attribute(rapidxml::xml_node<char> *node, const char *name)
{
    auto *attribute = node->first_attribute(name);
    return attribute ? std::string_view(attribute->value(), attribute->value_size()) : std::string_view();
}

// Looks at every ancestor, not just the parent, so a parm inside "Settings" inside "Sync" counts.
// The node's own type is not considered.
bool InSync(rapidxml::xml_node<char> *node)
{
    for (auto *up = node->parent(); up; up = up->parent())
        if (std::string_view(up->name(), up->name_size()) == "characteristic" && Attribute(up, "type") == "Sync")
            return true;
    return false;
}

// The parser has already turned entities into plain characters, so they must be encoded again: a
// value of A&B leaves as A&amp;B. Without this the answer might not parse.
void Escape(std::string &out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

void Write(std::string &out, rapidxml::xml_node<char> *node, int depth)
{
    // Text and other non-element nodes are left out of the answer.
    if (node->type() != rapidxml::node_element)
        return;
    std::string_view name(node->name(), node->name_size());
    out.append(std::size_t(depth), '\t');
    // A query outside "Sync" falls through and is copied like any other element.
    if (name == "parm-query" && InSync(node)) {
        const std::string_view parm = Attribute(node, "name");
        const std::string value =
            platform::text::ToUtf8(ReadString(Key::LocalMachine, kSyncKey, platform::text::FromUtf8(parm)));
        out += "<parm name=\"";
        Escape(out, parm);
        out += "\" value=\"";
        Escape(out, value);
        out += "\" />\n";
        return;
    }
    out += '<';
    out += name;
    for (auto *a = node->first_attribute(); a; a = a->next_attribute()) {
        out += ' ';
        out.append(a->name(), a->name_size());
        out += "=\"";
        Escape(out, std::string_view(a->value(), a->value_size()));
        out += '"';
    }
    if (!node->first_node()) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for (auto *child = node->first_node(); child; child = child->next_sibling())
        Write(out, child, depth + 1);
    out.append(std::size_t(depth), '\t');
    out += "</";
    out += name;
    out += ">\n";
}

void Apply(rapidxml::xml_node<char> *node)
{
    // Elements at each level are handled in document order, so when a name is set twice the later
    // value stays.
    for (auto *child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        if (std::string_view(child->name(), child->name_size()) == "parm" && InSync(child))
            WriteString(Key::LocalMachine, kSyncKey, platform::text::FromUtf8(Attribute(child, "name")),
                        platform::text::FromUtf8(Attribute(child, "value")));
        Apply(child);
    }
}

} // namespace

HRESULT ProcessConfigXML(const std::u16string &document, std::uint32_t flags, std::u16string &result)
{
    result.clear();
    // The length is counted in UTF-16 units, before the conversion to UTF-8 that can make the text
    // longer.
    if (GetAnswer(Call::Provisioning) == Answer::Fail || document.size() > kMaxDocument)
        return E_FAIL;
    std::string text = platform::text::ToUtf8(document);
    Record("provision " + text);
    // The parser works in place: it changes the characters, needs the closing zero, and leaves the
    // nodes pointing into this buffer. The buffer must therefore outlive every use of doc, and
    // text stays as received.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error &) {
        return E_FAIL;
    }
    auto *root = doc.first_node("wap-provisioningdoc");
    if (!root)
        return E_FAIL;
    // Without the flag nothing is stored, but queries are still answered from the values already
    // set.
    if (flags & CFGFLAG_PROCESS)
        Apply(root);
    std::string out;
    Write(out, root, 0);
    result = platform::text::FromUtf8(out);
    return S_OK;
}

} // namespace platform::phone
