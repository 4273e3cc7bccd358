#include "tavra/include/GLESSprite2D.h"

#include "tavra/include/BoxBounds.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/Debug.h"
#include "tavra/include/DrawOrder.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Image.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/ResourceCache.h"
#include "tavra/include/SpriteTextureStage.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

namespace tavra {

using lodrin::fixed;

void *GLESSprite2D::s_pvSwigType = nullptr;

// Followed properties keep their distance from the sprite in 16 bits.
static_assert(sizeof(GLESSprite2D) < 0x10000);
// The C library heap keeps freed blocks below 1,024 bytes (its 8-byte size word
// included) in lists of one size each, taken from in a few steps; larger ones go
// to sorted lists that every request must search and split. A movie makes and
// frees its sprites by the thousand, so a sprite stays below that line.
static_assert(sizeof(GLESSprite2D) <= 1000);

namespace {

using NamedValue = EnumProperty::NamedValue;

constexpr NamedValue kDepthFunctions[] = {
    {u"Disabled", 0},         {u"Never", GL_NEVER},       {u"Less", GL_LESS},
    {u"Equal", GL_EQUAL},     {u"Less Equal", GL_LEQUAL}, {u"Greater", GL_GREATER},
    {u"Not Equal", GL_NOTEQUAL}, {u"Greater Equal", GL_GEQUAL}, {u"Always", GL_ALWAYS},
};

constexpr NamedValue kCullModes[] = {
    {u"Disabled", 0},
    {u"Front", GL_FRONT},
    {u"Back", GL_BACK},
    {u"Font And Back", GL_FRONT_AND_BACK},
};

constexpr NamedValue kSourceFactors[] = {
    {u"Zero", GL_ZERO},
    {u"One", GL_ONE},
    {u"Source Color", GL_SRC_COLOR},
    {u"One Minus Source Color", GL_ONE_MINUS_SRC_COLOR},
    {u"Destination Color", GL_DST_COLOR},
    {u"One Minus Destination Color", GL_ONE_MINUS_DST_COLOR},
    {u"Source Alpha", GL_SRC_ALPHA},
    {u"One Minus Source Alpha", GL_ONE_MINUS_SRC_ALPHA},
    {u"Source Alpha Saturate", GL_SRC_ALPHA_SATURATE},
};

constexpr NamedValue kDestFactors[] = {
    {u"Zero", GL_ZERO},
    {u"One", GL_ONE},
    {u"Source Color", GL_SRC_COLOR},
    {u"One Minus Source Color", GL_ONE_MINUS_SRC_COLOR},
    {u"Destination Color", GL_DST_COLOR},
    {u"One Minus Destination Color", GL_ONE_MINUS_DST_COLOR},
    {u"Source Alpha", GL_SRC_ALPHA},
    {u"One Minus Source Alpha", GL_ONE_MINUS_SRC_ALPHA},
    {u"Destination Alpha", GL_DST_ALPHA},
    {u"One Minus Destination Alpha", GL_ONE_MINUS_DST_ALPHA},
};

// The names of the sprite's states (GLESSprite2D::States), in the order of its members.
constexpr uint32_t kStateNames[] = {LiteralHash(u"Depth Write"), LiteralHash(u"Cull Face"),
                                    LiteralHash(u"Source Blend Factor"), LiteralHash(u"Dest Blend Factor")};

} // namespace

GLESSprite2D::GLESSprite2D()
    : m_uv(RectF(fixed(), fixed(), fixed::One(), fixed::One())), m_size(Size(fixed::FromInt(100), fixed::FromInt(100))),
      m_color(Color(255, 255, 255, 255))
{
    SetTypeName(GetType());
    static const uint32_t typeHash = NameHash(GetType());
    AddTypeHash(typeHash);

    static PropertyList::Batch batch;
    GetPropertyList()->Add(batch, PropertyList::Of(LiteralHash(u"Texture Path"), m_texturePath),
                           PropertyList::Of(LiteralHash(u"UV"), m_uv), PropertyList::Of(LiteralHash(u"Size"), m_size),
                           PropertyList::Of(LiteralHash(u"Color"), m_color));
    GetPropertyList()->SetMaker(&GLESSprite2D::MakeState, this);

    RegisterChildList(u"GLESTexture", m_stages);
}

GLESSprite2D::States &GLESSprite2D::EnsureStates()
{
    Drawing &drawing = EnsureDrawing();
    if (drawing.states)
        return *drawing.states;
    drawing.states = std::make_unique<States>();
    States &states = *drawing.states;
    // Built once, shared by every sprite.
    static const auto depthFunctions = EnumProperty::MakeNameTable(kDepthFunctions);
    static const auto cullModes = EnumProperty::MakeNameTable(kCullModes);
    static const auto sourceFactors = EnumProperty::MakeNameTable(kSourceFactors);
    static const auto destFactors = EnumProperty::MakeNameTable(kDestFactors);
    states.depthWrite.SetNameTable(depthFunctions);
    states.cullFace.SetNameTable(cullModes);
    states.sourceBlend.SetNameTable(sourceFactors);
    states.destBlend.SetNameTable(destFactors);
    PropertyBase *const properties[] = {&states.depthWrite, &states.cullFace, &states.sourceBlend, &states.destBlend};
    static_assert(std::size(properties) == std::size(kStateNames));
    for (size_t i = 0; i < std::size(properties); ++i)
        GetPropertyList()->AddApart(kStateNames[i], properties[i]);
    return states;
}

PropertyBase *GLESSprite2D::MakeState(void *owner, uint32_t hash)
{
    auto *sprite = static_cast<GLESSprite2D *>(owner);
    if (!sprite->GetStates()) {
        for (uint32_t name : kStateNames) {
            if (name == hash) {
                sprite->EnsureStates();
                return sprite->GetPropertyList()->Find(hash);
            }
        }
    }
    return MakeExtra(static_cast<Node *>(sprite), hash);
}

GLESSprite2D::~GLESSprite2D()
{
    // The node base finishes the unload (and fires onUnload) when it goes.
    DisconnectHandlers();
    if (m_drawing)
        m_drawing->texture.reset();
    for (SpriteTextureStage *stage : m_stages)
        delete stage;
    m_stages.clear();
}

lodrin::SwigScriptObject GLESSprite2D::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

bool GLESSprite2D::Load(IDeserializerNode::Ptr &node, Movie *movie)
{
    // Texture characters come from libraries, which this engine does not load
    // yet; the document's own "Texture Path" is read with the other properties.
    return Node::Load(node, movie);
}

void GLESSprite2D::OnLoad()
{
    Node::OnLoad();
    // The four are followed together, or none is.
    if (!m_size.IsFollowed()) {
        m_texturePath.Follow(this);
        m_uv.Follow(this);
        m_size.Follow(this);
        m_color.Follow(this);
    }
    Drawing &drawing = EnsureDrawing();
    ComputeTexCoords();
    ComputePositions();
    ComputeColors();
    if (!drawing.texture && !(m_texturePath.Get().length() == 0)) {
        const bool loaded = ResourceCache::Instance().GetTexture(m_texturePath.Get(), drawing.texture);
        TAVRA_ASSERT(loaded);
    }
}

void GLESSprite2D::OnUnload()
{
    DisconnectHandlers();
    if (m_drawing)
        m_drawing->texture.reset();
    Node::OnUnload();
}

void GLESSprite2D::DisconnectHandlers()
{
    if (!m_size.IsFollowed())
        return;
    m_texturePath.Unfollow();
    m_uv.Unfollow();
    m_size.Unfollow();
    m_color.Unfollow();
}

void GLESSprite2D::OnTexturePathChanged(const Bstrlib::BString &path)
{
    // A path that does not load leaves the sprite untextured rather than showing the old picture.
    SPTextureResource &texture = EnsureDrawing().texture;
    texture.reset();
    if (path.length() == 0)
        return;
    const bool loaded = ResourceCache::Instance().GetTexture(path, texture);
    TAVRA_ASSERT(loaded);
}

void GLESSprite2D::OnUVChanged(const RectF &) { ComputeTexCoords(); }
void GLESSprite2D::OnSizeChanged(const Size &) { ComputePositions(); }
void GLESSprite2D::OnColorChanged(const Color &) { ComputeColors(); }

namespace {

// The third and fourth values are the right u and the bottom v, not extents.
void TexCoordsOf(const RectF &uv, GLfixed *coords)
{
    const GLfixed l = uv.x.Raw(), t = uv.y.Raw(), r = uv.width.Raw(), b = uv.height.Raw();
    const GLfixed computed[8] = {l, t, l, b, r, t, r, b};
    std::copy(std::begin(computed), std::end(computed), coords);
}

void PositionsOf(const Size &size, GLfixed *positions)
{
    const GLfixed w = size.width.Raw();
    const GLfixed h = -size.height.Raw();
    const GLfixed computed[12] = {0, 0, 0, 0, h, 0, w, 0, 0, w, h, 0};
    std::copy(std::begin(computed), std::end(computed), positions);
}

// Red, green and blue; alpha is left as it is.
void ColorsOf(const Color &color, GLfixed *colors)
{
    for (int vertex = 0; vertex < 4; ++vertex) {
        colors[4 * vertex] = GLfixed(color.r) * 257;
        colors[4 * vertex + 1] = GLfixed(color.g) * 257;
        colors[4 * vertex + 2] = GLfixed(color.b) * 257;
    }
}

} // namespace

GLESSprite2D::Drawing &GLESSprite2D::EnsureDrawing() const
{
    if (!m_drawing)
        m_drawing = std::make_unique<Drawing>();
    return *m_drawing;
}

const SPTextureResource &GLESSprite2D::NoTexture() noexcept
{
    static const SPTextureResource none;
    return none;
}

// The arrays are made by the first load if not before: a sprite that was never
// loaded has nothing to bring up to date.
void GLESSprite2D::ComputeTexCoords()
{
    if (m_drawing)
        TexCoordsOf(m_uv.GetRef(), m_drawing->texCoords);
}

void GLESSprite2D::ComputePositions()
{
    if (m_drawing)
        PositionsOf(m_size.GetRef(), m_drawing->positions);
}

void GLESSprite2D::ComputeColors()
{
    if (m_drawing)
        ColorsOf(m_color.GetRef(), m_drawing->colors);
}

void GLESSprite2D::GetBounds(Vector3 *corners)
{
    GetBoxCorners(m_size.GetRef(), corners);
}

void GLESSprite2D::GetBounds(RectF &bounds)
{
    bounds = GetBoxRect(m_size.GetRef());
}

bool GLESSprite2D::SetTexture(const Bstrlib::BString &path)
{
    Movie *movie = GetMovie();
    Bstrlib::BString combined;
    if (!movie || !CombinePath(movie->GetPath(), path, combined))
        return false;
    SPTextureResource &texture = EnsureDrawing().texture;
    const bool bLoaded = ResourceCache::Instance().GetTexture(combined, texture);
    TAVRA_ASSERT(bLoaded);
    if (!bLoaded)
        texture.reset();
    return bLoaded;
}

bool GLESSprite2D::SetTexture(Image *image)
{
    if (!image)
        return false;
    return image->GetTexture(EnsureDrawing().texture);
}

void GLESSprite2D::SetTexture(const SPTextureResource &texture)
{
    if (texture || m_drawing)
        EnsureDrawing().texture = texture;
}

bool GLESSprite2D::SetTextureRef(const Bstrlib::BString &characterName)
{
    // Texture characters live in movie libraries, which this engine does not
    // load yet: no name can be found.
    (void)characterName;
    return false;
}

void GLESSprite2D::Render(RenderContext *context)
{
    const fixed opacity = GetRenderOpacity();
    if (!GetEffectiveVisibility() || opacity == fixed())
        return;

    Drawing &drawing = EnsureDrawing();
    for (int vertex = 0; vertex < 4; ++vertex)
        drawing.colors[4 * vertex + 3] = opacity.Raw();

    GLfixed world[16];
    GetWorldTransform().GetTransposed(world);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixx(world);

    glVertexPointer(3, GL_FIXED, 0, drawing.positions);
    glColorPointer(4, GL_FIXED, 0, drawing.colors);
    glEnableClientState(GL_COLOR_ARRAY);
    ApplyState(opacity);

    if (drawing.texture) {
        glTexCoordPointer(2, GL_FIXED, 0, drawing.texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else if (m_stages.empty()) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        DrawWithStages(context);
    }
}

void GLESSprite2D::ApplyState(fixed opacity) const
{
    const int depth = DepthFunction();
    if (depth == 0) {
        glDisable(GL_DEPTH_TEST);
    } else {
        GLESStage::RequireDepth();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLenum(depth));
    }
    const int cull = CullMode();
    if (cull == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GLenum(cull));
    }
    const GLenum source = SourceFactor(), target = DestFactor();
    if (IsOpaqueFill(opacity)) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(source, target);
    }

    if (const SPTextureResource &texture = GetTexture()) {
        glEnable(GL_BLEND);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, texture->GetName());
    } else if (m_stages.empty()) {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void GLESSprite2D::DrawQuads(Node *const *nodes, std::size_t count, RenderContext *)
{
    if (count == 0)
        return;
    // The strips become pairs of triangles in the strip's own order, their corners
    // taken through each sprite's world transform here, in the floating point GL
    // would use, so the one draw covers the pixels the draws one at a time would.
    // Kept between frames: a steady page allocates nothing here.
    static thread_local std::vector<GLfloat> positions;
    static thread_local std::vector<GLfixed> colors;
    static thread_local std::vector<GLfixed> texCoords;
    static thread_local std::vector<GLushort> indices;
    const auto *first = static_cast<const GLESSprite2D *>(nodes[0]);
    const bool textured = first->GetTexture() != nullptr;

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_COLOR_ARRAY);
    first->ApplyState(first->GetRenderOpacity());

    // Vertices a draw call takes: its indices stay within 16 bits.
    constexpr std::size_t kQuadsPerDraw = 65536 / 4;
    if (indices.size() < 6 * std::min(count, kQuadsPerDraw)) {
        const std::size_t quads = std::min(count, kQuadsPerDraw);
        indices.resize(6 * quads);
        for (std::size_t q = 0; q < quads; ++q) {
            const auto base = GLushort(4 * q);
            const GLushort triangles[6] = {base,
                                           GLushort(base + 1),
                                           GLushort(base + 2),
                                           GLushort(base + 2),
                                           GLushort(base + 1),
                                           GLushort(base + 3)};
            std::copy(std::begin(triangles), std::end(triangles), indices.begin() + std::ptrdiff_t(6 * q));
        }
    }
    for (std::size_t from = 0; from < count; from += kQuadsPerDraw) {
        const std::size_t quads = std::min(count - from, kQuadsPerDraw);
        positions.resize(12 * quads);
        colors.resize(16 * quads);
        texCoords.resize(textured ? 8 * quads : 0);
        for (std::size_t q = 0; q < quads; ++q) {
            auto *sprite = static_cast<GLESSprite2D *>(nodes[from + q]);
            Drawing &drawing = sprite->EnsureDrawing();
            const fixed opacity = sprite->GetRenderOpacity();
            for (int vertex = 0; vertex < 4; ++vertex)
                drawing.colors[4 * vertex + 3] = opacity.Raw();
            GLfixed world[16];
            sprite->GetWorldTransform().GetTransposed(world);
            GLfloat m[16];
            for (int k = 0; k < 16; ++k)
                m[k] = GLfloat(world[k]) / 65536.0f;
            GLfloat *out = positions.data() + 12 * q;
            for (int vertex = 0; vertex < 4; ++vertex) {
                const GLfloat x = GLfloat(drawing.positions[3 * vertex]) / 65536.0f;
                const GLfloat y = GLfloat(drawing.positions[3 * vertex + 1]) / 65536.0f;
                const GLfloat z = GLfloat(drawing.positions[3 * vertex + 2]) / 65536.0f;
                out[3 * vertex] = m[0] * x + m[4] * y + m[8] * z + m[12];
                out[3 * vertex + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
                out[3 * vertex + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
            }
            std::copy(std::begin(drawing.colors), std::end(drawing.colors), colors.begin() + std::ptrdiff_t(16 * q));
            if (textured)
                std::copy(std::begin(drawing.texCoords), std::end(drawing.texCoords),
                          texCoords.begin() + std::ptrdiff_t(8 * q));
        }
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glColorPointer(4, GL_FIXED, 0, colors.data());
        if (textured)
            glTexCoordPointer(2, GL_FIXED, 0, texCoords.data());
        glDrawElements(GL_TRIANGLES, GLsizei(6 * quads), GL_UNSIGNED_SHORT, indices.data());
    }
}

bool GLESSprite2D::GetDrawnQuad(DrawnQuad &quad)
{
    const fixed opacity = GetRenderOpacity();
    if (!GetEffectiveVisibility() || opacity == fixed() || !m_stages.empty() || DepthFunction() != 0 || CullMode() != 0)
        return false;
    // Where its corners fall in eye space; a projective world (a bottom row other
    // than 0 0 0 1) is left where it is.
    const Matrix4 &world = GetWorldTransform();
    if (world.m[12] != fixed() || world.m[13] != fixed() || world.m[14] != fixed() || world.m[15] != fixed::One())
        return false;
    Vector3 corners[4];
    GetBoxCorners(m_size.GetRef(), corners);
    quad.x0 = quad.y0 = INT32_MAX;
    quad.x1 = quad.y1 = INT32_MIN;
    for (const Vector3 &corner : corners) {
        const Vector3 at = Matrix4::TransformPoint(world, corner);
        quad.x0 = std::min(quad.x0, at.x.Raw());
        quad.x1 = std::max(quad.x1, at.x.Raw());
        quad.y0 = std::min(quad.y0, at.y.Raw());
        quad.y1 = std::max(quad.y1, at.y.Raw());
    }
    // The state Render sets: the texture, and blending with its factors or none.
    quad.texture = GetTexture() ? GetTexture()->GetName() : 0;
    quad.blend = IsOpaqueFill(opacity) ? 0 : (std::uint32_t(SourceFactor()) << 16) | (DestFactor() & 0xFFFFu);
    quad.drawMany = &GLESSprite2D::DrawQuads;
    return true;
}

bool GLESSprite2D::IsOpaqueFill(fixed opacity) const
{
    // A plain colour at full opacity covers what is under it whatever the usual blend
    // says: writing it without reading the target back is the same picture for less.
    const GLenum source = SourceFactor(), target = DestFactor();
    return !GetTexture() && m_stages.empty() && opacity == fixed::One() &&
           ((source == GL_SRC_ALPHA && target == GL_ONE_MINUS_SRC_ALPHA) || (source == GL_ONE && target == GL_ZERO));
}

bool GLESSprite2D::HidesWhatIsUnder() const
{
    return GetEffectiveVisibility() && GetVisible() && DepthFunction() == 0 && CullMode() == 0 &&
           IsOpaqueFill(GetRenderOpacity());
}

void GLESSprite2D::DrawWithStages(RenderContext *context)
{
    const int count = static_cast<int>(m_stages.size());
    for (int unit = 0; unit < count; ++unit)
        m_stages[unit]->Apply(context, unit);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    TAVRA_ASSERT(glGetError() == GL_NO_ERROR);

    for (int unit = 0; unit < count; ++unit) {
        if (!m_stages[unit]->IsApplied())
            continue;
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    // Every other drawable binds its texture and coordinates on unit 0 without
    // selecting it: hand the units back as they were found.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

} // namespace tavra
