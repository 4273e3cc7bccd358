#pragma once
// A top-level clip of a movie: what each "Scene" node of a document becomes.
#include "tavra/include/MovieClip.h"

namespace tavra {

class TAVRA_API Scene : public MovieClip {
public:
    Scene();
    ~Scene() override;

    static const char16_t *GetType() noexcept { return u"Scene"; }

    // Script type descriptor of the script type "Scene".
    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;
};

} // namespace tavra
