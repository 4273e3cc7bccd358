#pragma once
// Instance names compared exactly (case-sensitive, unit by unit); the first
// asset to register a name keeps it. A name let go keeps its entry for the next
// asset that registers it (up to kKeptNames of them), so that a name space
// whose parts come and go under the same names (a list item hosted again and
// again) takes no memory after the first time.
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

    // Names registered now.
    size_t GetCount() const noexcept { return m_live; }

    static constexpr size_t kKeptNames = 64;

protected:
    // RegisterName's work: the stored name, or null when the name is null or taken.
    const Bstrlib::BString *Insert(const char16_t *name, Asset *asset);

private:
    // Each stored name keeps its hash: a lookup hashes its text once, and walking
    // a bucket compares hashes before texts and never hashes a stored name again.
    struct Key {
        Bstrlib::BString name;
        size_t hash;
    };
    // A text to look up, with its hash.
    struct Probe {
        std::u16string_view text;
        size_t hash;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(const Key &key) const noexcept { return key.hash; }
        size_t operator()(const Probe &probe) const noexcept { return probe.hash; }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(const Key &a, const Key &b) const noexcept
        {
            return a.hash == b.hash && a.name.view() == b.name.view();
        }
        bool operator()(const Probe &a, const Key &b) const noexcept
        {
            return a.hash == b.hash && a.text == b.name.view();
        }
        bool operator()(const Key &a, const Probe &b) const noexcept { return (*this)(b, a); }
    };
    static Probe MakeProbe(std::u16string_view text) noexcept
    {
        return {text, std::hash<std::u16string_view>{}(text)};
    }
    struct Entry {
        Asset *asset = nullptr;
        bool live = false; // false: a name let go, kept for its next owner
    };

    std::unordered_map<Key, Entry, Hash, Equal> m_names;
    size_t m_live = 0;
};

} // namespace tavra
