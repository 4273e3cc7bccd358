#pragma once
// Instance names compared exactly (case-sensitive, unit by unit); the first
// asset to register a name keeps it.
#include "foundation/BString.h"
#include "tavra/include/INamespace.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace tavra {

class TAVRA_API ObjectNamespace : public INamespace {
public:
    bool RegisterName(const char16_t *name, Asset *asset) override;
    bool UnregisterName(const char16_t *name, Asset *asset) override;
    bool FindName(const char16_t *name, Asset **out) override;
    lodrin::SwigScriptObject FindName(const char16_t *name) override;

    size_t GetCount() const noexcept { return m_names.size(); }

protected:
    // RegisterName's work: the stored name, or null when the name is null or taken.
    const Bstrlib::BString *Insert(const char16_t *name, Asset *asset);

private:
    // Lookups by a plain text must not build a string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>{}(text); }
        size_t operator()(const Bstrlib::BString &text) const noexcept { return (*this)(text.view()); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
        bool operator()(const Bstrlib::BString &a, std::u16string_view b) const noexcept { return a.view() == b; }
        bool operator()(std::u16string_view a, const Bstrlib::BString &b) const noexcept { return a == b.view(); }
        bool operator()(const Bstrlib::BString &a, const Bstrlib::BString &b) const noexcept
        {
            return a.view() == b.view();
        }
    };

    std::unordered_map<Bstrlib::BString, Asset *, Hash, Equal> m_names;
};

} // namespace tavra
