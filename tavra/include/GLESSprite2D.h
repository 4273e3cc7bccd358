#pragma once
// The textured rectangle: one quad hanging from the node's origin to the right
// and downwards, drawn with its own texture or with the texture stages of its
// "GLESTexture" children, tinted by "Color" and faded by the world opacity, with
// its own depth, cull and blend settings.
#include "foundation/BString.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/Node.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/TextureResource.h"

#include <GLES/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavra {

class Image;
class SpriteTextureStage;

class TAVRA_API GLESSprite2D : public Node {
public:
    GLESSprite2D();
    ~GLESSprite2D() override;
    GLESSprite2D(const GLESSprite2D &) = delete;
    GLESSprite2D &operator=(const GLESSprite2D &) = delete;

    static const char16_t *GetType() noexcept { return u"GLESSprite2D"; }

    bool Load(IDeserializerNode::Ptr &node, Movie *movie) override;
    void Render(RenderContext *context) override;
    // A sprite without texture stages, depth test or culling is one plain quad.
    bool GetDrawnQuad(DrawnQuad &quad) override;
    // The four corners (0, 0), (0, -h), (w, 0), (w, -h) of "Size".
    void GetBounds(Vector3 *corners) override;
    // (0, 0, w, -h).
    void GetBounds(RectF &bounds) override;

    // The path is taken relative to the movie. False when it cannot be resolved
    // or the texture does not load (the sprite then keeps no texture).
    bool SetTexture(const Bstrlib::BString &path);
    // The image's texture; false when the image has none to give.
    bool SetTexture(Image *image);
    // Shares the texture; an empty one leaves the sprite untextured.
    void SetTexture(const SPTextureResource &texture);
    // The texture file of a "GLESTextureCharacter" of the sprite's library.
    bool SetTextureRef(const Bstrlib::BString &characterName);
    bool IsTextureSet() const noexcept { return GetTexture() != nullptr; }
    const SPTextureResource &GetTexture() const noexcept { return m_drawing ? m_drawing->texture : NoTexture(); }

    Color GetColor() const { return m_color.Get(); }
    // Fires the change event, equal or not.
    void SetColor(const Color &color) { m_color.Set(color); }

    FilepathProperty &GetTexturePath() noexcept { return m_texturePath; }
    // "UV": left u, top v, right u, bottom v (scripts: TextureCoords).
    RectFProperty &GetTextureCoords() noexcept { return m_uv; }
    SizeProperty &GetSize() noexcept { return m_size; }
    ColorProperty &GetColorProperty() noexcept { return m_color; }
    EnumProperty &GetDepthWrite() { return EnsureStates().depthWrite; }
    EnumProperty &GetCullFace() { return EnsureStates().cullFace; }
    EnumProperty &GetSourceBlendFactor() { return EnsureStates().sourceBlend; }
    EnumProperty &GetDestBlendFactor() { return EnsureStates().destBlend; }

    const std::vector<SpriteTextureStage *> &GetTextureStages() const noexcept { return m_stages; }

    // Whether the sprite, drawn at the given opacity, replaces every pixel it covers
    // with its own plain colour (nothing under it shows through): untextured, opaque,
    // with a blend that ignores what is there.
    bool IsOpaqueFill(lodrin::fixed opacity) const;
    // Whether it draws every pixel inside its bounds so: an opaque fill without depth
    // test or face culling, shown at full opacity.
    bool HidesWhatIsUnder() const;

    // The strip's vertex arrays as last computed: x, y, z, then u, v, then r, g, b, a per vertex.
    // Made at the first load or the first of these calls; the pointers stay valid
    // for the sprite's life.
    const GLfixed *GetPositions() const { return EnsureDrawing().positions; }
    const GLfixed *GetTexCoords() const { return EnsureDrawing().texCoords; }
    const GLfixed *GetColors() const { return EnsureDrawing().colors; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    void OnUnload() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    // A property the sprite follows while loaded. Its follow-up runs first on
    // every change, without a handler of the sprite in the property's event,
    // unless handlers were connected before: then the sprite's handler queues
    // behind them, so that they keep running first.
    template <class P, class V, void (GLESSprite2D::*Changed)(const V &)>
    class FollowedProperty final : public P {
    public:
        using P::P;
        using P::operator=;

        void Follow(GLESSprite2D *sprite)
        {
            this->SetOwnerDistance(sprite);
            this->m_ownerMark = this->OnValueChanged.HasHandlers();
            if (this->m_ownerMark)
                this->OnValueChanged.Connect(sprite, Changed);
        }
        void Unfollow()
        {
            if (this->OwnerDistance() && this->m_ownerMark)
                this->OnValueChanged.Disconnect(Sprite(), Changed);
            this->m_ownerMark = false;
            this->SetOwnerDistance(nullptr);
        }
        bool IsFollowed() const noexcept { return this->OwnerDistance() != 0; }

    protected:
        void OnNotify() override
        {
            if (this->OwnerDistance() && !this->m_ownerMark)
                (Sprite()->*Changed)(this->GetRef());
        }

    private:
        // The mark tells that the sprite follows through a handler.
        GLESSprite2D *Sprite() const noexcept { return this->template DistantOwner<GLESSprite2D>(); }
    };

    void OnTexturePathChanged(const Bstrlib::BString &path);
    void OnUVChanged(const RectF &uv);
    void OnSizeChanged(const Size &size);
    void OnColorChanged(const Color &color);
    void DisconnectHandlers();
    void ComputeTexCoords();
    void ComputePositions();
    void ComputeColors();
    void DrawWithStages(RenderContext *context);
    // Depth, culling, blending and the texture unit as a plain draw of the sprite at
    // that opacity sets them (a sprite with stages leaves the units to them).
    void ApplyState(lodrin::fixed opacity) const;
    // Plain sprites of one state drawn in their order with one draw call (DrawnQuad).
    static void DrawQuads(Node *const *nodes, std::size_t count, RenderContext *context);

    // "Depth Write", "Cull Face" and the two blend factors: few sprites set them,
    // so they are made when first named (by a document, a script or the code).
    struct States {
        EnumProperty depthWrite{0};
        EnumProperty cullFace{0};
        EnumProperty sourceBlend{GL_SRC_ALPHA};
        EnumProperty destBlend{GL_ONE_MINUS_SRC_ALPHA};
    };
    States &EnsureStates();
    static PropertyBase *MakeState(void *sprite, uint32_t hash);
    const States *GetStates() const noexcept { return m_drawing ? m_drawing->states.get() : nullptr; }
    // The values, the defaults without the states.
    int DepthFunction() const noexcept { return GetStates() ? GetStates()->depthWrite.GetRef() : 0; }
    int CullMode() const noexcept { return GetStates() ? GetStates()->cullFace.GetRef() : 0; }
    GLenum SourceFactor() const noexcept
    {
        return GetStates() ? GLenum(GetStates()->sourceBlend.GetRef()) : GL_SRC_ALPHA;
    }
    GLenum DestFactor() const noexcept
    {
        return GetStates() ? GLenum(GetStates()->destBlend.GetRef()) : GL_ONE_MINUS_SRC_ALPHA;
    }

    FollowedProperty<FilepathProperty, Bstrlib::BString, &GLESSprite2D::OnTexturePathChanged> m_texturePath;
    FollowedProperty<RectFProperty, RectF, &GLESSprite2D::OnUVChanged> m_uv;
    FollowedProperty<SizeProperty, Size, &GLESSprite2D::OnSizeChanged> m_size;
    FollowedProperty<ColorProperty, Color, &GLESSprite2D::OnColorChanged> m_color;

    // Owned, in attachment order.
    std::vector<SpriteTextureStage *> m_stages;

    // What only drawing needs, kept apart so that the sprite itself stays within
    // the C library heap's small blocks (see GLESSprite2D.cpp): a movie makes its
    // sprites by the thousand, long before any is drawn. Made at the first load,
    // texture or state, or the first call of an array accessor.
    struct Drawing {
        // As the defaults give them (a 100 x 100 quad, the whole texture, white),
        // until the first load computes them.
        static constexpr GLfixed kSide = 100 << 16, kOne = 1 << 16, kFull = 255 * 257;
        GLfixed positions[12] = {0, 0, 0, 0, -kSide, 0, kSide, 0, 0, kSide, -kSide, 0};
        GLfixed texCoords[8] = {0, 0, 0, kOne, kOne, 0, kOne, kOne};
        GLfixed colors[16] = {kFull, kFull, kFull, 0, kFull, kFull, kFull, 0,
                              kFull, kFull, kFull, 0, kFull, kFull, kFull, 0}; // alpha 0 until drawn
        SPTextureResource texture;
        std::unique_ptr<States> states;
    };
    Drawing &EnsureDrawing() const;
    static const SPTextureResource &NoTexture() noexcept;
    mutable std::unique_ptr<Drawing> m_drawing;
};

} // namespace tavra
