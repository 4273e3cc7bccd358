#pragma once
// The platform of OpenGL ES movies ("GLESPlatform" in documents): the common
// plug-ins, then those of the GL drawables, cameras and texture characters.
#include "tavra/include/Platform.h"

namespace tavra {

class TAVRA_API GLESPlatform : public Platform {
public:
    static constexpr const char16_t *kName = u"GLESPlatform";

    bool Initialize() override;
    // A new GLESStage in its constructed state (no window, 240 x 320).
    bool CreateStage(Stage **out) override;
};

} // namespace tavra
