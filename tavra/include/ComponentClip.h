#pragma once
// The clip a component instantiates from a library character. It reads its
// library from the character's movie, and a smart or independent-namespace clip
// makes its own script state or name space instead of sharing its parent's.
#include "tavra/include/MovieClip.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API ComponentClip : public MovieClip {
public:
    ComponentClip(Movie *characterMovie, bool smartComponent, bool independentNamespace);
    ~ComponentClip() override;

    bool OnAttached(ObjectContext context) override;
    // The library of the character's movie, not that of the host movie.
    Library *GetLibrary() override;

    Movie *GetCharacterMovie() const noexcept { return m_characterMovie; }
    bool IsSmartComponent() const noexcept { return m_smartComponent; }
    bool HasIndependentNamespace() const noexcept { return m_independentNamespace; }

    static const char16_t *GetType() noexcept { return u"ComponentClip"; }

    static void *s_pvSwigType;

protected:
    // The character's movie installs its host's bindings in the clip's state.
    void ConnectExternalLuaBindings(ObjectContext &context) override;
    bool HasBindingsListeners(const ObjectContext &context) const override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    // Not counted: the character's library keeps its movie.
    Movie *m_characterMovie;
    bool m_smartComponent;
    bool m_independentNamespace;
};

} // namespace tavra
