#pragma once
// A movie's table of user-visible texts in the user's language: its own language
// (the movie file's language file for the current code) and weakly linked further
// languages, such as those of component libraries. Texts may carry keys in "[[" and
// "]]", which ProcessString replaces.
#include "foundation/BString.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/TavraExport.h"

#include <memory>
#include <vector>

namespace tavra {

class Language;

class TAVRA_API Locale {
public:
    // Expansions ProcessString makes at most: a text whose keys expand into
    // themselves would otherwise never finish.
    static constexpr int kMaxExpansions = 4096;
    // Units a text may grow to by expansion: a few keys that each hold another key
    // and a long text would otherwise grow without bound long before the count ends.
    static constexpr int kMaxExpandedLength = 65536;

    Locale();
    // Copies share the own table.
    Locale(const Locale &) = default;
    Locale &operator=(const Locale &) = default;

    // Reads the locale folder from "Locale"/"Directory"/"Value" of the movie node,
    // then loads the movie's language file for the code. False, and nothing loaded,
    // when that value is missing.
    bool Load(IDeserializerNode::Ptr &movieNode, const char16_t *code, const char16_t *moviePath);
    // Loads the movie's language file for the code into the own table.
    bool Set(const char16_t *code);

    Bstrlib::BString GetCode() const { return m_code; }
    Bstrlib::BString GetDirectory() const { return m_directory; }
    void SetDirectory(Bstrlib::BString directory) { m_directory = std::move(directory); }

    // The own table's text, else the first linked language's that has the key,
    // else the key itself.
    Bstrlib::BString GetString(const Bstrlib::BString &key) const;
    // False for an empty key.
    bool AddString(const Bstrlib::BString &key, const Bstrlib::BString &text);
    // The text with every bracketed key replaced, keys in substituted texts included.
    Bstrlib::BString ProcessString(const Bstrlib::BString &text) const;
    // Empties the own table and drops every link.
    void Clear();

    // The locale never keeps a linked language alive; a language is linked once.
    bool Link(const std::shared_ptr<Language> &language);
    // Links the other locale's own table; false for null.
    bool Link(Locale *other);

    // The language file of file for code: drive, folder, locale folder, code, "\",
    // file name, ".", code, ".xml". False when either is null.
    bool GetLanguagePath(const char16_t *code, const char16_t *file, Bstrlib::BString &path) const;
    // The same for the current code in the movie's folder, with name as the file
    // name (the movie file's own name when null).
    Bstrlib::BString GetLanguagePath(const char16_t *name) const;

    static void *s_pvSwigType;

private:
    Bstrlib::BString m_directory;
    Bstrlib::BString m_code;
    Bstrlib::BString m_moviePath;
    std::shared_ptr<Language> m_language;
    std::vector<std::weak_ptr<Language>> m_links;
};

} // namespace tavra
