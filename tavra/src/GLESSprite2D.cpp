#include "tavra/include/GLESSprite2D.h"

#include "tavra/include/BoxBounds.h"
#include "tavra/include/ChildList.h"
#include "tavra/include/Debug.h"
#include "tavra/include/GLESStage.h"
#include "tavra/include/Image.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/ResourceCache.h"
#include "tavra/include/SpriteTextureStage.h"

#include <memory>

namespace tavra {

using lodrin::fixed;

void *GLESSprite2D::s_pvSwigType = nullptr;

// Followed properties keep their distance from the sprite in 16 bits.
static_assert(sizeof(GLESSprite2D) < 0x10000);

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
    const PropertyList::Member members[] = {
        {LiteralHash(u"Texture Path"), &m_texturePath},
        {LiteralHash(u"UV"), &m_uv},
        {LiteralHash(u"Size"), &m_size},
        {LiteralHash(u"Color"), &m_color},
    };
    GetPropertyList()->Add(batch, members);
    GetPropertyList()->SetMaker(&GLESSprite2D::MakeState, this);

    RegisterChildList(u"GLESTexture", m_stages);
}

GLESSprite2D::States &GLESSprite2D::EnsureStates()
{
    if (m_states)
        return *m_states;
    m_states = std::make_unique<States>();
    States &states = *m_states;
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
    if (!sprite->m_states) {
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
    m_texture.reset();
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
    if (!m_handlersConnected) {
        m_texturePath.Follow(this);
        m_uv.Follow(this);
        m_size.Follow(this);
        m_color.Follow(this);
        m_handlersConnected = true;
    }
    ComputeTexCoords();
    ComputePositions();
    ComputeColors();
    if (!m_texture && !(m_texturePath.Get().length() == 0)) {
        const bool loaded = ResourceCache::Instance().GetTexture(m_texturePath.Get(), m_texture);
        TAVRA_ASSERT(loaded);
    }
}

void GLESSprite2D::OnUnload()
{
    DisconnectHandlers();
    m_texture.reset();
    Node::OnUnload();
}

void GLESSprite2D::DisconnectHandlers()
{
    if (!m_handlersConnected)
        return;
    m_texturePath.Unfollow();
    m_uv.Unfollow();
    m_size.Unfollow();
    m_color.Unfollow();
    m_handlersConnected = false;
}

void GLESSprite2D::OnTexturePathChanged(const Bstrlib::BString &path)
{
    // A path that does not load leaves the sprite untextured rather than showing the old picture.
    m_texture.reset();
    if (path.length() == 0)
        return;
    const bool loaded = ResourceCache::Instance().GetTexture(path, m_texture);
    TAVRA_ASSERT(loaded);
}

void GLESSprite2D::OnUVChanged(const RectF &) { ComputeTexCoords(); }
void GLESSprite2D::OnSizeChanged(const Size &) { ComputePositions(); }
void GLESSprite2D::OnColorChanged(const Color &) { ComputeColors(); }

void GLESSprite2D::ComputeTexCoords()
{
    // The third and fourth values are the right u and the bottom v, not extents.
    const RectF &uv = m_uv.GetRef();
    const GLfixed l = uv.x.Raw(), t = uv.y.Raw(), r = uv.width.Raw(), b = uv.height.Raw();
    const GLfixed coords[8] = {l, t, l, b, r, t, r, b};
    std::copy(std::begin(coords), std::end(coords), m_texCoords);
}

void GLESSprite2D::ComputePositions()
{
    const GLfixed w = m_size.GetRef().width.Raw();
    const GLfixed h = -m_size.GetRef().height.Raw();
    const GLfixed positions[12] = {0, 0, 0, 0, h, 0, w, 0, 0, w, h, 0};
    std::copy(std::begin(positions), std::end(positions), m_positions);
}

void GLESSprite2D::ComputeColors()
{
    const Color &color = m_color.GetRef();
    for (int vertex = 0; vertex < 4; ++vertex) {
        m_colors[4 * vertex] = GLfixed(color.r) * 257;
        m_colors[4 * vertex + 1] = GLfixed(color.g) * 257;
        m_colors[4 * vertex + 2] = GLfixed(color.b) * 257;
    }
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
    const bool bLoaded = ResourceCache::Instance().GetTexture(combined, m_texture);
    TAVRA_ASSERT(bLoaded);
    if (!bLoaded)
        m_texture.reset();
    return bLoaded;
}

bool GLESSprite2D::SetTexture(Image *image)
{
    if (!image)
        return false;
    return image->GetTexture(m_texture);
}

void GLESSprite2D::SetTexture(const SPTextureResource &texture) { m_texture = texture; }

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

    for (int vertex = 0; vertex < 4; ++vertex)
        m_colors[4 * vertex + 3] = opacity.Raw();

    GLfixed world[16];
    GetWorldTransform().GetTransposed(world);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixx(world);

    glVertexPointer(3, GL_FIXED, 0, m_positions);
    glColorPointer(4, GL_FIXED, 0, m_colors);
    glEnableClientState(GL_COLOR_ARRAY);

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

    if (m_texture) {
        glEnable(GL_BLEND);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glTexCoordPointer(2, GL_FIXED, 0, m_texCoords);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, m_texture->GetName());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else if (m_stages.empty()) {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    } else {
        DrawWithStages(context);
    }
}

bool GLESSprite2D::IsOpaqueFill(fixed opacity) const
{
    // A plain colour at full opacity covers what is under it whatever the usual blend
    // says: writing it without reading the target back is the same picture for less.
    const GLenum source = SourceFactor(), target = DestFactor();
    return !m_texture && m_stages.empty() && opacity == fixed::One() &&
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
