#include "tavra/include/ObjectNamespace.h"

#include "tavra/include/Asset.h"

#include <algorithm>
#include <utility>

namespace tavra {

namespace {

// An asset registers its own instance name: the key then shares that string (a
// reference, not a copy), so that a movie's load makes no heap block for each
// name twice. Any other text is copied.
Bstrlib::BString KeyText(const char16_t *name, std::u16string_view text, Asset *asset)
{
    if (asset) {
        Bstrlib::BString own = asset->GetInstanceName();
        if (static_cast<const char16_t *>(own) == name)
            return own;
    }
    return Bstrlib::BString(text);
}

} // namespace

bool ObjectNamespace::RegisterName(const char16_t *name, Asset *asset)
{
    return Insert(name, asset) != nullptr;
}

size_t ObjectNamespace::Find(std::u16string_view text, size_t hash) const noexcept
{
    if (m_slots.empty())
        return kNone;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.used)
            return kNone;
        if (slot.hash == hash && slot.name.view() == text)
            return i;
    }
}

void ObjectNamespace::Grow()
{
    // A clip's names come in one go as its children attach: a small table grows
    // fourfold, so that a hundred names are placed again twice, not four times.
    const size_t size = m_slots.size();
    std::vector<Slot> old(size < 16 ? 16 : size < 1024 ? 4 * size : 2 * size);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (Slot &slot : old) {
        if (!slot.used)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].used)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

void ObjectNamespace::Erase(size_t index) noexcept
{
    const size_t mask = m_slots.size() - 1;
    for (size_t next = (index + 1) & mask; m_slots[next].used; next = (next + 1) & mask) {
        // An entry whose home lies cyclically in (index, next] is still reachable.
        const size_t home = m_slots[next].hash & mask;
        const bool reachable = index <= next ? (index < home && home <= next) : (index < home || home <= next);
        if (reachable)
            continue;
        m_slots[index] = std::move(m_slots[next]);
        index = next;
    }
    m_slots[index] = Slot{};
    --m_used;
}

const Bstrlib::BString *ObjectNamespace::Insert(const char16_t *name, Asset *asset)
{
    if (!name)
        return nullptr;
    const std::u16string_view text(name);
    const size_t hash = HashOf(text);
    const size_t found = Find(text, hash);
    if (found != kNone) {
        Slot &slot = m_slots[found];
        if (slot.live)
            return nullptr;
        slot.asset = asset;
        slot.live = true;
        ++m_live;
        return &slot.name;
    }
    // At most three quarters full, so that probes stay short.
    if (4 * (m_used + 1) > 3 * m_slots.size())
        Grow();
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].used)
        i = (i + 1) & mask;
    Slot &slot = m_slots[i];
    slot.name = KeyText(name, text, asset);
    slot.hash = hash;
    slot.asset = asset;
    slot.used = true;
    slot.live = true;
    ++m_used;
    ++m_live;
    return &slot.name;
}

bool ObjectNamespace::UnregisterName(const char16_t *name, Asset *asset)
{
    if (!name)
        return false;
    const std::u16string_view text(name);
    const size_t found = Find(text, HashOf(text));
    if (found == kNone || !m_slots[found].live || m_slots[found].asset != asset)
        return false;
    --m_live;
    if (m_used - m_live > kKeptNames) {
        Erase(found);
    } else {
        m_slots[found].asset = nullptr;
        m_slots[found].live = false;
    }
    return true;
}

bool ObjectNamespace::FindName(const char16_t *name, Asset **out)
{
    if (!name || !out)
        return false;
    const std::u16string_view text(name);
    const size_t found = Find(text, HashOf(text));
    if (found == kNone || !m_slots[found].live)
        return false;
    *out = m_slots[found].asset;
    return true;
}

lodrin::SwigScriptObject ObjectNamespace::FindName(const char16_t *name)
{
    Asset *asset = nullptr;
    if (FindName(name, &asset) && asset)
        return asset->GetScriptObject();
    return {};
}

} // namespace tavra
