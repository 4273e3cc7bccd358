#pragma once
// One texture unit's worth of a sprite's picture: a child asset holding a texture
// and the unit's environment, which the sprite applies when it has no texture of
// its own. The texture asset ("GLESTexture") is the concrete stage.
#include "tavra/include/Asset.h"

namespace tavra {

class RenderContext;

class TAVRA_API SpriteTextureStage : public Asset {
public:
    SpriteTextureStage() = default;
    SpriteTextureStage(const SpriteTextureStage &other) : Asset(other) {}

    // Sets up texture unit `unit` (0-based) for the next draw; does nothing when
    // the stage holds no texture or is hidden.
    virtual void Apply(RenderContext *context, int unit) = 0;
    // Holds a texture and is "Visible": what Apply set up must be undone after the draw.
    virtual bool IsApplied() const = 0;
};

} // namespace tavra
