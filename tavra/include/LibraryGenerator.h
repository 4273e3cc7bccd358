/*
 * Resolves library names and ids into character references and builds list items from them on
 * request. The constructor sets the item reference and the two setters the head and tail ones, all
 * against the same movie. The creation overrides differ only in which reference they hand to Make,
 * which attaches the clip and copies the host object's duration. Head and tail count as present
 * once their reference is initialized.
 */
#pragma once
// The item generator that makes each item (and the optional head and tail items)
// as a ComponentListItem playing a library character.
#include "foundation/BString.h"
#include "tavra/include/CharacterReference.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/ItemGeneratorBase.h"

#include <new>

namespace tavra {

class Movie;

template <class T>
class LibraryGenerator : public ItemGeneratorBase<T>, public ILibraryGenerator {
public:
    // The libraries of the movie are searched for the item component.
    LibraryGenerator(ICollection<T> *collection, Movie *movie, Bstrlib::BString libraryName, int id)
        : ItemGeneratorBase<T>(collection), m_movie(movie)
    {
        m_itemComponent.Set(movie, libraryName, id);
    }
    ~LibraryGenerator() override = default;

    void SetHeadItemComponent(const Bstrlib::BString &libraryName, int id) override
    {
        m_headComponent.Set(m_movie, libraryName, id);
    }
    void SetTailItemComponent(const Bstrlib::BString &libraryName, int id) override
    {
        m_tailComponent.Set(m_movie, libraryName, id);
    }

    bool HasItemComponent() const noexcept { return m_itemComponent.IsInitialized(); }

    lodrin::SwigScriptObject CreateScriptObject() override { return {s_pvSwigType, this, 0}; }

    static inline void *s_pvSwigType = nullptr;

protected:
    // The element is ignored, so every entry gets the same character; with an uninitialized
    // reference the item is still made, just without a clip.
    IListItem *CreateItem(const T *) override { return Make(m_itemComponent); }
    bool HasHeadItem() override { return m_headComponent.IsInitialized(); }
    IListItem *CreateHeadItem() override { return Make(m_headComponent); }
    bool HasTailItem() override { return m_tailComponent.IsInitialized(); }
    IListItem *CreateTailItem() override { return Make(m_tailComponent); }

private:
    // Lives in the same frame range as the view.
    IListItem *Make(const CharacterReference<ComponentClipCharacter> &component)
    {
        // The nothrow form turns exhausted memory into a null result, which the creation overrides
        // pass on unchanged.
        ComponentListItem *item = new (std::nothrow) ComponentListItem;
        if (!item)
            return nullptr;
        if (component.IsInitialized())
            item->SetComponentClipCharacter(component.Get());
        IItemHost *host = this->GetHost();
        // With no host, or a host without an object, the item keeps the duration it was
        // constructed with.
        if (Node *hostObject = host ? host->GetHostObject() : nullptr)
            item->SetDuration(hostObject->GetDuration());
        return item;
    }

    // Kept for the setters, which may run long after construction, so the movie must still be
    // alive then.
    Movie *m_movie;
    CharacterReference<ComponentClipCharacter> m_itemComponent;
    CharacterReference<ComponentClipCharacter> m_headComponent;
    CharacterReference<ComponentClipCharacter> m_tailComponent;
};

} // namespace tavra
