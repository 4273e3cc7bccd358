#pragma once
// A reusable definition kept in a movie's library, found by its integer ID or
// its name. What a character makes of its document node is up to its kind.
#include "foundation/RefCounted.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/TypeList.h"

namespace tavra {

class Movie;

class TAVRA_API BaseCharacter : public RefCounted, public TypeList {
public:
    BaseCharacter();
    BaseCharacter(const BaseCharacter &) = delete;
    BaseCharacter &operator=(const BaseCharacter &) = delete;
    ~BaseCharacter() override;

    // Loads the properties and remembers the movie that defined the character.
    virtual bool Load(IDeserializerNode::Ptr &node, Movie *movie);

    static const char16_t *GetType() noexcept { return u"BaseCharacter"; }

    int GetLibraryID() const { return m_libraryID.GetRef(); }
    const Bstrlib::BString &GetName() const noexcept { return m_name.GetRef(); }
    Movie *GetMovie() const noexcept { return m_movie; }
    PropertyList *GetPropertyList() noexcept { return &m_properties; }

protected:
    IntProperty m_libraryID{0};
    StringProperty m_name;
    PropertyList m_properties;
    // Not counted: the movie outlives its library's characters' use.
    Movie *m_movie = nullptr;
};

} // namespace tavra
