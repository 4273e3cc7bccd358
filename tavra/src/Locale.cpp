/*
 * Looks up display texts by key in a movie's language file and expands [[key]] marks inside longer
 * texts. Load takes the movie's path and locale directory and hands over to Set, which reads the
 * file for a code into m_language. Lookups try that Language first and then the linked ones, which
 * are held weakly, so a link does not keep another locale's texts alive.
 */
#include "tavra/include/Locale.h"

#include "tavra/include/Debug.h"
#include "tavra/include/Language.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"

#include <algorithm>
#include <cstdint>

namespace tavra {

void *Locale::s_pvSwigType = nullptr;

Locale::Locale() : m_directory(u".\\locales\\"), m_language(std::make_shared<Language>()) {}

bool Locale::Load(IDeserializerNode::Ptr &movieNode, const char16_t *code, const char16_t *moviePath)
{
    if (!code || !moviePath)
        return false;
    // Stored before the node is examined: a movie without a Locale directory makes this return
    // false, yet GetLanguagePath still has a path, a code and the previous directory to work with.
    m_moviePath = moviePath;
    m_code = code;
    IDeserializerNode::Ptr locale;
    IDeserializerNode::Ptr directory;
    Bstrlib::BString folder;
    if (!movieNode || !movieNode->GetChild(NameHash(u"Locale"), locale) ||
        !locale->GetChild(NameHash(u"Directory"), directory) || !directory->GetValue(NameHash(u"Value"), folder))
        return false;
    m_directory = folder;
    return Set(code);
}

bool Locale::Set(const char16_t *code)
{
    if (!code)
        return false;
    m_code = code;
    Bstrlib::BString path;
    if (!GetLanguagePath(code, m_moviePath, path))
        return false;
    return m_language->Load(path);
}

// Falls back to the key itself when neither this locale nor a live link knows it, so a missing
// translation shows as its key.
Bstrlib::BString Locale::GetString(const Bstrlib::BString &key) const
{
    Bstrlib::BString text;
    if (m_language->GetString(key, text))
        return text;
    for (const std::weak_ptr<Language> &link : m_links) {
        const std::shared_ptr<Language> language = link.lock();
        if (language && language->GetString(key, text))
            return text;
    }
    return key;
}

bool Locale::AddString(const Bstrlib::BString &key, const Bstrlib::BString &text)
{
    if (key.length() == 0)
        return false;
    m_language->SetString(key, text);
    return true;
}

// Each value replaces its mark and is scanned again, so values may contain keys. With a = "Hi",
// "[[a]]!" has open 0 and close 3: 5 units are replaced and the length becomes 6 - 5 + 2 = 3. An
// unclosed mark ends the search and stays in the text.
Bstrlib::BString Locale::ProcessString(const Bstrlib::BString &text) const
{
    Bstrlib::BString result = text;
    // Nothing before the last key's place can start a key: the search resumes one
    // unit before it (a text may end in '[' that the next one completes).
    int from = 0;
    for (int expansions = 0;; ++expansions) {
        const int open = result.find(u"[[", from);
        if (open < 0)
            break;
        const int close = result.find(u"]]", open + 2);
        if (close < 0)
            break;
        // Ends values that lead back to themselves. The test comes after another complete key is
        // found, so exactly kMaxExpansions replacements still pass untraced.
        if (expansions == kMaxExpansions) {
            Debug::Trace(u"Locale: keys of \"%ls\" keep expanding; stopped after %d\n",
                         static_cast<const char16_t *>(text), kMaxExpansions);
            break;
        }
        const Bstrlib::BString key = result.substr(open + 2, close - open - 2);
        const Bstrlib::BString value = GetString(key);
        const int64_t length = int64_t(result.length()) - (close + 2 - open) + value.length();
        if (length > kMaxExpandedLength) {
            Debug::Trace(u"Locale: keys of \"%ls\" expand past %d units; stopped\n",
                         static_cast<const char16_t *>(text), kMaxExpandedLength);
            break;
        }
        result.replace(open, close + 2 - open, value);
        from = open > 0 ? open - 1 : 0;
    }
    return result;
}

void Locale::Clear()
{
    m_language->Clear();
    m_links.clear();
}

bool Locale::Link(const std::shared_ptr<Language> &language)
{
    // Lookups merely skip expired links; they are removed here.
    std::erase_if(m_links, [](const std::weak_ptr<Language> &link) { return link.expired(); });
    if (!language)
        return true;
    for (const std::weak_ptr<Language> &link : m_links) {
        if (link.lock() == language)
            return true;
    }
    m_links.emplace_back(language);
    return true;
}

bool Locale::Link(Locale *other)
{
    if (!other)
        return false;
    return Link(other->m_language);
}

// Drive "C:", directory "\app\", the default m_directory, file name "main" and code "en" give
// C:\app\.\locales\en\main.en.xml. m_directory must end in a separator, since the code follows it
// directly.
bool Locale::GetLanguagePath(const char16_t *code, const char16_t *file, Bstrlib::BString &path) const
{
    if (!code || !file)
        return false;
    PathParts parts;
    SplitPath(file, parts);
    path.format(u"%s%s%s%s\\%s.%s.xml", static_cast<const char16_t *>(parts.drive),
                static_cast<const char16_t *>(parts.directory), static_cast<const char16_t *>(m_directory), code,
                static_cast<const char16_t *>(parts.fileName), code);
    return true;
}

Bstrlib::BString Locale::GetLanguagePath(const char16_t *name) const
{
    PathParts parts;
    SplitPath(m_moviePath, parts);
    const Bstrlib::BString file = name ? Bstrlib::BString(name) : parts.fileName;
    Bstrlib::BString path;
    path.format(u"%s%s%s%s\\%s.%s.xml", static_cast<const char16_t *>(parts.drive),
                static_cast<const char16_t *>(parts.directory), static_cast<const char16_t *>(m_directory),
                static_cast<const char16_t *>(m_code), static_cast<const char16_t *>(file),
                static_cast<const char16_t *>(m_code));
    return path;
}

} // namespace tavra
