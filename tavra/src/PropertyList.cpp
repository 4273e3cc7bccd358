#include "tavra/include/PropertyList.h"

#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyBase.h"

#include <algorithm>

namespace tavra {

namespace {

using Entry = std::pair<uint32_t, PropertyBase *>;

bool HashBelow(const Entry &entry, uint32_t hash)
{
    return entry.first < hash;
}

} // namespace

bool PropertyList::Add(uint32_t hash, PropertyBase *property)
{
    if (!property)
        return false;
    property->SetAnimationCounter(&m_animationCounter);
    auto it = std::lower_bound(m_properties.begin(), m_properties.end(), hash, HashBelow);
    if (it != m_properties.end() && it->first == hash)
        it->second = property;
    else
        m_properties.insert(it, {hash, property});
    return true;
}

PropertyBase *PropertyList::Find(uint32_t hash) const
{
    auto it = std::lower_bound(m_properties.begin(), m_properties.end(), hash, HashBelow);
    return it != m_properties.end() && it->first == hash ? it->second : nullptr;
}

bool PropertyList::Load(IDeserializerNode &node)
{
    IDeserializerNode::List children;
    if (!node.GetChildren(NameHash(u"Property"), children))
        return false;
    // Loading fires change events, whose handlers might delete the owner.
    PropertyLiveness::Scope scope(m_liveness);
    for (const IDeserializerNode::Ptr &child : children) {
        const char16_t *name = nullptr;
        if (!child->GetValue(NameHash(u"Name"), name))
            continue;
        if (PropertyBase *property = Find(NameHash(name))) {
            property->Load(*child);
            if (!scope.IsAlive())
                return false;
        }
    }
    return true;
}

bool PropertyList::Update(UpdateContext &context, int32_t frame)
{
    if (m_animationCounter == 0)
        return true;
    PropertyLiveness::Scope scope(m_liveness);
    // By index: a script callback may register further properties meanwhile.
    for (size_t i = 0; i < m_properties.size(); ++i) {
        m_properties[i].second->Update(context, frame);
        if (!scope.IsAlive())
            return false;
    }
    return true;
}

} // namespace tavra
