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
#include <vector>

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
    // One open-addressed table (linear probing, a power-of-two size): a name takes
    // no heap block of its own, and a movie's load grows the table a few times, not
    // a block per name. Each stored name keeps its hash: a lookup hashes its text
    // once and compares hashes before texts.
    struct Slot {
        Bstrlib::BString name;
        size_t hash = 0;
        Asset *asset = nullptr;
        bool used = false;
        bool live = false; // false: a name let go, kept for its next owner
    };
    static constexpr size_t kNone = ~size_t(0);

    static size_t HashOf(std::u16string_view text) noexcept { return std::hash<std::u16string_view>{}(text); }
    // The slot holding that name, or kNone.
    size_t Find(std::u16string_view text, size_t hash) const noexcept;
    // Empties the slot, moving later entries of its run back so that no probe
    // stops short of them.
    void Erase(size_t index) noexcept;
    void Grow();

    std::vector<Slot> m_slots;
    size_t m_used = 0; // live names and kept ones
    size_t m_live = 0;
};

} // namespace tavra
