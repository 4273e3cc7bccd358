#pragma once
// A counted link to one library character of a given kind, found by library
// name and character ID or name. Unbound until Set finds a character.
#include "foundation/BString.h"
#include "tavra/include/BaseCharacter.h"
#include "tavra/include/CharacterPlugin.h"
#include "tavra/include/Debug.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"

namespace tavra {

template <class TCharacter>
class CharacterReference {
public:
    bool IsInitialized() const noexcept { return spCharacter != nullptr; }

    // Null, reported, when unbound.
    TCharacter *Get() const
    {
        TAVRA_ASSERT(IsInitialized());
        return static_cast<TCharacter *>(spCharacter.get());
    }

    // A miss keeps the previous binding; an empty name or a negative ID unbinds.
    bool Set(Movie *movie, const Bstrlib::BString &libraryName, int id)
    {
        if (libraryName.length() == 0 || id < 0) {
            spCharacter.reset();
            return false;
        }
        Library *library = FindLibrary(movie, libraryName);
        CharacterPtr found;
        if (!library || !library->GetCharacter(id, found))
            return false;
        return Bind(found);
    }

    bool Set(Movie *movie, const Bstrlib::BString &libraryName, const Bstrlib::BString &characterName)
    {
        if (libraryName.length() == 0 || characterName.length() == 0) {
            spCharacter.reset();
            return false;
        }
        Library *library = FindLibrary(movie, libraryName);
        CharacterPtr found;
        if (!library || !library->GetCharacter(characterName, found))
            return false;
        return Bind(found);
    }

    // From the clip's own library.
    bool Set(MovieClip *clip, const Bstrlib::BString &characterName)
    {
        if (characterName.length() == 0) {
            spCharacter.reset();
            return false;
        }
        Library *library = clip ? clip->GetLibrary() : nullptr;
        CharacterPtr found;
        if (!library || !library->GetCharacter(characterName, found))
            return false;
        return Bind(found);
    }

    // The "CharacterReference" child's "LibraryName" and "Value" (the ID). True
    // when both are there, whether or not a character was found.
    bool Load(IDeserializerNode::Ptr &node, Movie *movie)
    {
        IDeserializerNode::Ptr reference;
        if (!node || !node->GetChild(NameHash(u"CharacterReference"), reference) || !reference)
            return false;
        Bstrlib::BString libraryName;
        int id = 0;
        if (!reference->GetValue(NameHash(u"LibraryName"), libraryName) || !reference->GetValue(NameHash(u"Value"), id))
            return false;
        Set(movie, libraryName, id);
        return true;
    }

private:
    static Library *FindLibrary(Movie *movie, const Bstrlib::BString &libraryName)
    {
        LibraryManager *manager = LibraryManager::Of(movie);
        return manager ? manager->GetLibrary(libraryName, false) : nullptr;
    }

    // A character of another kind is reported and not bound: Get would hand it
    // out as the wrong class.
    bool Bind(const CharacterPtr &character)
    {
        if (!character->TypeOf(TCharacter::GetType())) {
            Debug::AssertFailure(u"spCharacter->TypeOf(TCharacter::GetType())", u"" __FILE__, __LINE__);
            return false;
        }
        spCharacter = character;
        return true;
    }

    CharacterPtr spCharacter;
};

} // namespace tavra
