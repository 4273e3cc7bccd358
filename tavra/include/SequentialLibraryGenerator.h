/*
 * Supplies a sequential generator with items and headers built from two component clip references,
 * one for each kind. Both creation overrides go through MakeItem, which wraps the referenced
 * character in a new list item and gives it the host object's duration. Headers can be created
 * once the header reference is initialised.
 */
#pragma once
// A sequential generator whose items and headers are instances of two library
// characters (component clips).
#include "tavra/include/CharacterReference.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/SequentialItemGeneratorBase.h"

namespace tavra {

class Movie;

template <class T>
class __attribute__((visibility("default"))) SequentialLibraryGenerator : public SequentialItemGeneratorBase<T> {
public:
    // Binds only the item reference; headers need a separate SetHeaderComponent call.
    SequentialLibraryGenerator(ICollection<T> *collection, Movie *movie, Bstrlib::BString libraryName, int characterId)
        : SequentialItemGeneratorBase<T>(collection)
    {
        m_ItemComponent.Set(movie, libraryName, characterId);
    }

    void SetHeaderComponent(Movie *movie, Bstrlib::BString libraryName, int characterId)
    {
        m_HeaderComponent.Set(movie, libraryName, characterId);
    }
    void SetHeaderComponent(Movie *movie, Bstrlib::BString libraryName, Bstrlib::BString characterName)
    {
        m_HeaderComponent.Set(movie, libraryName, characterName);
    }

    lodrin::SwigScriptObject CreateScriptObject() override { return lodrin::SwigScriptObject{s_pvSwigType, this, 0}; }
    bool CanCreateHeaders() override { return m_HeaderComponent.IsInitialized(); }

    static void *s_pvSwigType;

protected:
    // The data value is ignored here, so the choice of character never depends on it.
    IListItem *InternalCreateNode(const T &) override { return MakeItem(m_ItemComponent); }
    IListItem *InternalCreateHeader(const T &) override { return MakeItem(m_HeaderComponent); }

private:
    // Returns a newly allocated item and keeps no pointer to it. Without a host or host object the
    // duration is left as constructed.
    IListItem *MakeItem(const CharacterReference<ComponentClipCharacter> &reference)
    {
        auto *item = new ComponentListItem;
        // An unbound reference reports itself and leaves the item without content.
        item->SetComponentClipCharacter(reference.Get());
        if (IItemHost *host = this->GetHost()) {
            if (Node *hostObject = host->GetHostObject())
                item->SetDuration(hostObject->GetDuration());
        }
        return item;
    }

    CharacterReference<ComponentClipCharacter> m_ItemComponent;
    CharacterReference<ComponentClipCharacter> m_HeaderComponent;
};

// Each T has its own copy of this pointer, null until assigned.
template <class T>
void *SequentialLibraryGenerator<T>::s_pvSwigType = nullptr;

} // namespace tavra
