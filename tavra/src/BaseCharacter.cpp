/*
 * Registers a character's library ID and name as loadable properties; Load stores the movie
 * pointer even when a null node makes it fail.
 */
#include "tavra/include/BaseCharacter.h"

#include "tavra/include/NameHash.h"

namespace tavra {

BaseCharacter::BaseCharacter()
{
    AddType(GetType());
    m_properties.Add(NameHash(u"LibraryID"), &m_libraryID);
    m_properties.Add(NameHash(u"Name"), &m_name);
}

BaseCharacter::~BaseCharacter() = default;

bool BaseCharacter::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    m_movie = movie;
    return node && m_properties.Load(*node);
}

} // namespace tavra
