/*
 * A table of translated strings, filled from an XLIFF document or by SetString. Load maps each
 * unit's id to its source text, and GetString looks up the exact key.
 */
#include "tavra/include/Language.h"

#include "tavra/include/Debug.h"
#include "tavra/src/XmlDocumentBuffer.h"

#include <string>

namespace tavra {

namespace {

Bstrlib::BString Utf16(const char *utf8, size_t bytes)
{
    std::u16string units;
    AppendUtf16(units, utf8, bytes);
    return Bstrlib::BString(std::u16string_view(units));
}

} // namespace

// Only a null path gives null; a file that fails to load still yields a Language, with an empty
// table.
std::shared_ptr<Language> Language::Create(const char16_t *path)
{
    if (!path) {
        Debug::AssertFailure(u"wszPath", u"" __FILE__, __LINE__);
        return nullptr;
    }
    auto language = std::make_shared<Language>();
    language->Load(path);
    return language;
}

bool Language::Load(const char16_t *path)
{
    if (!path)
        return false;
    // Emptied before reading, so strings from an earlier load or SetString do not survive, even
    // when this load fails.
    m_strings.clear();
    boost::intrusive_ptr<XmlDocumentBuffer> buffer(new XmlDocumentBuffer);
    if (!buffer->LoadFile(path))
        return false;
    XmlDocumentBuffer::Node *node = buffer->GetDocument();
    // Descends one level per name and takes the first match, so only the first file's body is
    // read.
    for (const char *name : {"xliff", "file", "body"}) {
        node = node->first_node(name);
        if (!node)
            return false;
    }
    for (auto *unit = node->first_node("trans-unit"); unit; unit = unit->next_sibling("trans-unit")) {
        const auto *source = unit->first_node("source");
        if (!source)
            continue;
        const auto *id = unit->first_attribute("id");
        // A unit without an id is stored under the empty key, and a repeated key keeps the last
        // text.
        Bstrlib::BString key = id ? Utf16(id->value(), id->value_size()) : Bstrlib::BString();
        m_strings[std::move(key)] = Utf16(source->value(), source->value_size());
    }
    return true;
}

bool Language::GetString(const Bstrlib::BString &key, Bstrlib::BString &text) const
{
    const auto found = m_strings.find(key);
    if (found == m_strings.end())
        return false;
    text = found->second;
    return true;
}

void Language::SetString(const Bstrlib::BString &key, const Bstrlib::BString &text)
{
    m_strings[key] = text;
}

} // namespace tavra
