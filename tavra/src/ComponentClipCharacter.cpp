/*
 * Keeps the serialized object node of a component and builds a separate ComponentClip from it for
 * each CreateInstance call. Load must have found the "Object" child first; otherwise
 * CreateInstance returns null.
 */
#include "tavra/include/ComponentClipCharacter.h"

#include "tavra/include/ComponentClip.h"
#include "tavra/include/Debug.h"
#include "tavra/include/NameHash.h"

#include <new>

namespace tavra {

ComponentClipCharacter::ComponentClipCharacter()
{
    AddType(GetType());
}

ComponentClipCharacter::~ComponentClipCharacter() = default;

bool ComponentClipCharacter::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    BaseCharacter::Load(node, movie);
    IDeserializerNode::Ptr object;
    if (!node || !node->GetChild(NameHash(u"Object"), object) || !object)
        return false;
    m_object = object;
    return true;
}

ComponentClip *ComponentClipCharacter::CreateInstance(bool smartComponent, bool independentNamespace)
{
    // A clip made from nothing would stand for content that does not exist.
    if (!m_object) {
        TAVRA_ASSERT(m_object);
        return nullptr;
    }
    ComponentClip *clip = new (std::nothrow) ComponentClip(GetMovie(), smartComponent, independentNamespace);
    if (!clip) {
        TAVRA_ASSERT(false);
        return nullptr;
    }
    // Load takes a non-const reference to the pointer, so it gets a local one and m_object stays
    // set for the next instance. The caller owns the clip returned.
    IDeserializerNode::Ptr object = m_object;
    clip->Load(object, GetMovie());
    return clip;
}

} // namespace tavra
