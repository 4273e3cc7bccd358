#pragma once
// A sequential generator driven by scripts: the handlers of its extension events
// make items with CreateComponentFromLibrary and hand them back through their
// out-parameters. Scripts see it as a SequentialItemGeneratorBase.
#include "tavra/include/CharacterReference.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/SequentialItemGeneratorBase.h"

namespace tavra {

class Movie;

template <class T>
class __attribute__((visibility("default"))) LUASequentialGenerator : public SequentialItemGeneratorBase<T> {
public:
    explicit LUASequentialGenerator(ICollection<T> *collection) : SequentialItemGeneratorBase<T>(collection) {}

    // A new item of the character, not hosted yet and not owned by the script.
    virtual IListItem *CreateComponentFromLibrary(Movie *movie, Bstrlib::BString libraryName, int characterId)
    {
        CharacterReference<ComponentClipCharacter> reference;
        reference.Set(movie, libraryName, characterId);
        auto *item = new ComponentListItem;
        item->SetComponentClipCharacter(reference.Get());
        if (IItemHost *host = this->GetHost()) {
            if (Node *hostObject = host->GetHostObject())
                item->SetDuration(hostObject->GetDuration());
        }
        return item;
    }
};

} // namespace tavra
