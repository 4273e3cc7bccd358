#include "tavra/include/ObjectNamespace.h"

#include "tavra/include/Asset.h"

namespace tavra {

bool ObjectNamespace::RegisterName(const char16_t *name, Asset *asset)
{
    return Insert(name, asset) != nullptr;
}

const Bstrlib::BString *ObjectNamespace::Insert(const char16_t *name, Asset *asset)
{
    if (!name)
        return nullptr;
    const Probe probe = MakeProbe(name);
    if (m_names.find(probe) != m_names.end())
        return nullptr;
    return &m_names.emplace(Key{Bstrlib::BString(probe.text), probe.hash}, asset).first->first.name;
}

bool ObjectNamespace::UnregisterName(const char16_t *name, Asset *asset)
{
    if (!name)
        return false;
    const auto found = m_names.find(MakeProbe(name));
    if (found == m_names.end() || found->second != asset)
        return false;
    m_names.erase(found);
    return true;
}

bool ObjectNamespace::FindName(const char16_t *name, Asset **out)
{
    if (!name || !out)
        return false;
    const auto found = m_names.find(MakeProbe(name));
    if (found == m_names.end())
        return false;
    *out = found->second;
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
