#pragma once
// The characters one movie document defines, in document order.
#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "foundation/SwigScriptObject.h"
#include "tavra/include/CharacterPlugin.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/TavraExport.h"

#include <vector>

namespace tavra {

class Movie;

class TAVRA_API Library : public RefCounted {
public:
    Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;
    ~Library() override;

    // False for a null movie.
    bool Initialize(Movie *movie);
    // Both lookups take the first match in document order; a miss leaves out alone.
    bool GetCharacter(int id, CharacterPtr &out) const;
    // Exact, case-sensitive.
    bool GetCharacter(const Bstrlib::BString &name, CharacterPtr &out) const;
    // Reads the "Library" child of node: every "Character" whose "Type" a plug-in of
    // the movie's platform knows; unknown types are passed over.
    bool Load(IDeserializerNode::Ptr &node, Movie *movie);

    Movie *GetMovie() const noexcept { return m_movie; }
    // The library name of the movie's file.
    Bstrlib::BString GetName() const;
    // One above the largest ID in use (negative IDs ignored); 0 for an empty library.
    int GetNextID() const;
    const std::vector<CharacterPtr> &GetCharacters() const noexcept { return m_vCharacters; }

    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject();

private:
    // Not counted: the movie owns the manager that holds the library.
    Movie *m_movie = nullptr;
    std::vector<CharacterPtr> m_vCharacters;
};

} // namespace tavra
