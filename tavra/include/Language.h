#pragma once
// One table of user-visible texts by key, loaded from a language file: UTF-16 XML
// of "xliff" / "file" / "body" / "trans-unit" (attribute "id", child "source").
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

#include <map>
#include <memory>

namespace tavra {

class TAVRA_API Language {
public:
    // A language loaded from the file; its table is empty when the file cannot be
    // read. Null for a null path.
    static std::shared_ptr<Language> Create(const char16_t *path);

    // Replaces the table with the file's entries; the table stays empty when the
    // file is missing, unmarked, malformed or lacks "xliff", "file" or "body".
    bool Load(const char16_t *path);

    bool GetString(const Bstrlib::BString &key, Bstrlib::BString &text) const;
    // Inserts or replaces.
    void SetString(const Bstrlib::BString &key, const Bstrlib::BString &text);
    void Clear() { m_strings.clear(); }
    size_t GetCount() const { return m_strings.size(); }

private:
    std::map<Bstrlib::BString, Bstrlib::BString> m_strings;
};

} // namespace tavra
