#pragma once
// A texture stage ("GLESTexture"): one texture, its coordinates and the whole
// texture-environment and combiner setting of one texture unit. A sprite
// without a texture of its own draws with its stages, child i on unit i.
#include "foundation/BString.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/SpriteTextureStage.h"
#include "tavra/include/TextureResource.h"

#include <GLES/gl.h>

namespace tavra {

class Image;

class TAVRA_API GLESTexture : public SpriteTextureStage {
public:
    GLESTexture();
    ~GLESTexture() override;
    GLESTexture(const GLESTexture &) = delete;
    GLESTexture &operator=(const GLESTexture &) = delete;

    static const char16_t *GetType() noexcept { return u"GLESTexture"; }

    // Binds the texture and sets all eleven environment values on unit `unit`;
    // nothing when no texture is held or "Visible" is false.
    void Apply(RenderContext *context, int unit) override;
    bool IsApplied() const override;

    // The image's texture (made once by the image); false when it has none.
    bool SetTexture(Image *image);
    // Shares the texture; an empty one leaves the stage without.
    void SetTexture(const SPTextureResource &texture) { m_texture = texture; }
    bool IsTextureSet() const noexcept { return m_texture != nullptr; }
    const SPTextureResource &GetTexture() const noexcept { return m_texture; }

    FilepathProperty &GetTexturePath() noexcept { return m_texturePath; }
    // "UV": left u, top v, right u, bottom v (scripts: TextureCoords).
    RectFProperty &GetTextureCoords() noexcept { return m_uv; }
    EnumProperty &GetEnvironmentMode() noexcept { return m_environmentMode; }
    EnumProperty &GetCombineRGB() noexcept { return m_combineRGB; }
    // index 0 to 2
    EnumProperty &GetSourceRGB(int index) noexcept { return m_sourceRGB[index]; }
    EnumProperty &GetOperand0RGB() noexcept { return m_operand0RGB; }
    EnumProperty &GetCombineAlpha() noexcept { return m_combineAlpha; }
    EnumProperty &GetSourceAlpha(int index) noexcept { return m_sourceAlpha[index]; }
    EnumProperty &GetOperand0Alpha() noexcept { return m_operand0Alpha; }

    // u, v per vertex of the sprite's strip, as last computed from "UV".
    const GLfixed *GetTexCoords() const noexcept { return m_texCoords; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    void OnUnload() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    void OnTexturePathChanged(const Bstrlib::BString &path);
    void OnUVChanged(const RectF &uv);
    void DisconnectHandlers();
    void ComputeTexCoords();

    FilepathProperty m_texturePath;
    RectFProperty m_uv;
    EnumProperty m_environmentMode;
    EnumProperty m_combineRGB;
    EnumProperty m_sourceRGB[3];
    EnumProperty m_operand0RGB;
    EnumProperty m_combineAlpha;
    EnumProperty m_sourceAlpha[3];
    EnumProperty m_operand0Alpha;

    SPTextureResource m_texture;
    bool m_handlersConnected = false;
    GLfixed m_texCoords[8] = {};
};

} // namespace tavra
