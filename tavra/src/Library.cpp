/*
 * Holds a movie's characters in load order and finds them by id or name. Both lookups scan the
 * list, so the first match wins when there are duplicates. Load builds the list from the movie's
 * document, asking the platform to create each character by its type name.
 */
#include "tavra/include/Library.h"

#include "tavra/include/BaseCharacter.h"
#include "tavra/include/Debug.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"

namespace tavra {

void *Library::s_pvSwigType = nullptr;

Library::Library() = default;

Library::~Library() = default;

bool Library::Initialize(Movie *movie)
{
    if (!movie)
        return false;
    m_movie = movie;
    return true;
}

bool Library::GetCharacter(int id, CharacterPtr &out) const
{
    for (const CharacterPtr &character : m_vCharacters) {
        if (character->GetLibraryID() == id) {
            out = character;
            return true;
        }
    }
    return false;
}

bool Library::GetCharacter(const Bstrlib::BString &name, CharacterPtr &out) const
{
    const std::u16string_view wanted = name.view();
    for (const CharacterPtr &character : m_vCharacters) {
        if (character->GetName().view() == wanted) {
            out = character;
            return true;
        }
    }
    return false;
}

bool Library::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    // Load appends and never clears, so it expects an empty library.
    TAVRA_ASSERT(m_vCharacters.empty());
    m_movie = movie;
    IDeserializerNode::Ptr libraryNode;
    if (!node || !node->GetChild(NameHash(u"Library"), libraryNode) || !libraryNode)
        return false;
    IDeserializerNode::List characterNodes;
    if (!libraryNode->GetChildren(NameHash(u"Character"), characterNodes))
        return false;

    Platform *platform = movie ? movie->GetPlatform() : nullptr;
    for (IDeserializerNode::Ptr &characterNode : characterNodes) {
        Bstrlib::BString type;
        if (!characterNode || !characterNode->GetValue(NameHash(u"Type"), type))
            return false;
        CharacterPtr character;
        // A type the platform cannot create is skipped and the rest still load. Without a movie
        // there is no platform, so every character is skipped.
        if (!platform || !platform->CreateCharacter(type, character) || !character)
            continue;
        if (!character->Load(characterNode, movie))
            return false;
        // Added only after its own load succeeded; on a later failure the characters already added
        // stay.
        m_vCharacters.push_back(std::move(character));
    }
    return true;
}

Bstrlib::BString Library::GetName() const
{
    return LibraryManager::ConvertPathToLibraryName(m_movie ? m_movie->GetPath() : Bstrlib::BString());
}

// One above the highest id, starting from 0: ids 0, 3 and 1 give 4, and an empty library gives 0.
// Gaps are not reused.
int Library::GetNextID() const
{
    int next = 0;
    for (const CharacterPtr &character : m_vCharacters)
        if (character->GetLibraryID() >= next)
            next = character->GetLibraryID() + 1;
    return next;
}

lodrin::SwigScriptObject Library::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
