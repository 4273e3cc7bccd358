#include "tavra/include/ObjectNamespace.h"

#include "tavra/include/Asset.h"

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

const Bstrlib::BString *ObjectNamespace::Insert(const char16_t *name, Asset *asset)
{
    if (!name)
        return nullptr;
    const Probe probe = MakeProbe(name);
    const auto found = m_names.find(probe);
    if (found != m_names.end()) {
        if (found->second.live)
            return nullptr;
        found->second = Entry{asset, true};
        ++m_live;
        return &found->first.name;
    }
    const auto added = m_names.emplace(Key{KeyText(name, probe.text, asset), probe.hash}, Entry{asset, true}).first;
    ++m_live;
    return &added->first.name;
}

bool ObjectNamespace::UnregisterName(const char16_t *name, Asset *asset)
{
    if (!name)
        return false;
    const auto found = m_names.find(MakeProbe(name));
    if (found == m_names.end() || !found->second.live || found->second.asset != asset)
        return false;
    --m_live;
    if (m_names.size() - m_live > kKeptNames)
        m_names.erase(found);
    else
        found->second = Entry{};
    return true;
}

bool ObjectNamespace::FindName(const char16_t *name, Asset **out)
{
    if (!name || !out)
        return false;
    const auto found = m_names.find(MakeProbe(name));
    if (found == m_names.end() || !found->second.live)
        return false;
    *out = found->second.asset;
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
