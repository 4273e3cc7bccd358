/*
 * Supplies one texture stage of a sprite: a texture, the rectangle of it to show and the
 * fixed-function environment settings for the unit it is applied to. The constructor publishes the
 * settings as named properties; from OnLoad to OnUnload, handlers turn changes of the path or
 * rectangle into a new m_texture or new m_texCoords. Apply sends that cached state to OpenGL ES. A
 * texture comes either from the resource cache by path or from an Image, and both routes fill the
 * same m_texture.
 */
#include "tavra/include/GLESTexture.h"

#include "tavra/include/Debug.h"
#include "tavra/include/Image.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/ResourceCache.h"

#include <algorithm>
#include <iterator>

namespace tavra {

using lodrin::fixed;

void *GLESTexture::s_pvSwigType = nullptr;

namespace {

struct NamedValue {
    const char16_t *name;
    int value;
};

constexpr NamedValue kEnvironmentModes[] = {
    {u"Replace", GL_REPLACE}, {u"Combine", GL_COMBINE}, {u"Modulate", GL_MODULATE},
    {u"Decal", GL_DECAL},     {u"Blend", GL_BLEND},     {u"Add", GL_ADD},
};

constexpr NamedValue kCombineFunctions[] = {
    {u"Replace", GL_REPLACE}, {u"Combine", GL_COMBINE}, {u"Modulate", GL_MODULATE}, {u"Interpolate", GL_INTERPOLATE},
    {u"Decal", GL_DECAL},     {u"Blend", GL_BLEND},     {u"Add", GL_ADD},
};

constexpr NamedValue kSources[] = {
    {u"Texture", GL_TEXTURE},
    {u"Previous", GL_PREVIOUS},
    {u"Color", GL_PRIMARY_COLOR},
    {u"Constant", GL_CONSTANT},
};

constexpr NamedValue kColorOperands[] = {
    {u"Source Color", GL_SRC_COLOR},
    {u"One Minus Source Color", GL_ONE_MINUS_SRC_COLOR},
};

constexpr NamedValue kAlphaOperands[] = {
    {u"Source Alpha", GL_SRC_ALPHA},
    {u"One Minus Source Alpha", GL_ONE_MINUS_SRC_ALPHA},
};

// The array length is deduced, so a row added to a table is registered with no count to update.
template <size_t N>
void AddNames(EnumProperty &property, const NamedValue (&table)[N])
{
    for (const NamedValue &entry : table)
        property.AddNamedValue(entry.name, entry.value);
}

} // namespace

// The default rectangle runs from (0, 0) to (1, 1), the whole texture.
GLESTexture::GLESTexture()
    : m_uv(RectF(fixed(), fixed(), fixed::One(), fixed::One())), m_environmentMode(GL_REPLACE),
      m_combineRGB(GL_REPLACE), m_sourceRGB{EnumProperty(GL_TEXTURE), EnumProperty(GL_TEXTURE), EnumProperty(GL_TEXTURE)},
      m_operand0RGB(GL_SRC_COLOR), m_combineAlpha(GL_REPLACE),
      m_sourceAlpha{EnumProperty(GL_TEXTURE), EnumProperty(GL_TEXTURE), EnumProperty(GL_TEXTURE)},
      m_operand0Alpha(GL_SRC_ALPHA)
{
    SetTypeName(GetType());
    AddType(GetType());

    AddNames(m_environmentMode, kEnvironmentModes);
    AddNames(m_combineRGB, kCombineFunctions);
    AddNames(m_combineAlpha, kCombineFunctions);
    for (int i = 0; i < 3; ++i) {
        AddNames(m_sourceRGB[i], kSources);
        AddNames(m_sourceAlpha[i], kSources);
    }
    AddNames(m_operand0RGB, kColorOperands);
    AddNames(m_operand0Alpha, kAlphaOperands);

    m_uv.SetAnimatable(true);
    // The property list gets addresses of members under the hash of each name, so editing a string
    // here changes the key that finds the property.
    const struct {
        const char16_t *name;
        PropertyBase *property;
    } entries[] = {
        {u"Texture Path", &m_texturePath},
        {u"UV", &m_uv},
        {u"Environment Mode", &m_environmentMode},
        {u"Combine RGB", &m_combineRGB},
        {u"Source 0 RGB", &m_sourceRGB[0]},
        {u"Source 1 RGB", &m_sourceRGB[1]},
        {u"Source 2 RGB", &m_sourceRGB[2]},
        {u"Operand 0 RGB", &m_operand0RGB},
        {u"Combine Alpha", &m_combineAlpha},
        {u"Source 0 Alpha", &m_sourceAlpha[0]},
        {u"Source 1 Alpha", &m_sourceAlpha[1]},
        {u"Source 2 Alpha", &m_sourceAlpha[2]},
        {u"Operand 0 Alpha", &m_operand0Alpha},
    };
    PropertyList *properties = GetPropertyList();
    for (const auto &entry : entries)
        properties->Add(NameHash(entry.name), entry.property);

    // No handler is connected before OnLoad, so the default rectangle's coordinates are computed
    // directly.
    ComputeTexCoords();
}

GLESTexture::~GLESTexture()
{
    // Inside a destructor this call reaches GLESTexture's own OnUnload, never a derived override.
    // The DisconnectHandlers below covers an object that is not loaded and does nothing after an
    // unload.
    if (IsLoaded()) {
        OnUnload();
        SetLoaded(false);
    }
    DisconnectHandlers();
}

lodrin::SwigScriptObject GLESTexture::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void GLESTexture::OnLoad()
{
    SpriteTextureStage::OnLoad();
    // The flag keeps a repeated load from connecting the same handlers twice.
    if (!m_handlersConnected) {
        m_texturePath.OnValueChanged.Connect(this, &GLESTexture::OnTexturePathChanged);
        m_uv.OnValueChanged.Connect(this, &GLESTexture::OnUVChanged);
        m_handlersConnected = true;
    }
    // The rectangle may have changed while no handler was listening.
    ComputeTexCoords();
    // A texture already given through SetTexture is kept; the path is used only when there is
    // none.
    if (!m_texture && m_texturePath.Get().length() != 0) {
        const bool bLoaded = ResourceCache::Instance().GetTexture(m_texturePath.Get(), m_texture);
        TAVRA_ASSERT(bLoaded);
    }
}

void GLESTexture::OnUnload()
{
    // Disconnecting first means a path set after unloading fetches nothing until the next OnLoad,
    // which reads the property again.
    DisconnectHandlers();
    m_texture.reset();
    SpriteTextureStage::OnUnload();
}

void GLESTexture::DisconnectHandlers()
{
    if (!m_handlersConnected)
        return;
    m_texturePath.OnValueChanged.Disconnect(this, &GLESTexture::OnTexturePathChanged);
    m_uv.OnValueChanged.Disconnect(this, &GLESTexture::OnUVChanged);
    m_handlersConnected = false;
}

void GLESTexture::OnTexturePathChanged(const Bstrlib::BString &path)
{
    // Dropped before the length check, so clearing the path leaves the stage without a texture.
    m_texture.reset();
    if (path.length() == 0)
        return;
    const bool bLoaded = ResourceCache::Instance().GetTexture(path, m_texture);
    TAVRA_ASSERT(bLoaded);
}

void GLESTexture::OnUVChanged(const RectF &) { ComputeTexCoords(); }

void GLESTexture::ComputeTexCoords()
{
    // The third and fourth values are the right u and the bottom v, not extents.
    const RectF &uv = m_uv.GetRef();
    // Raw values fit because Apply declares the array as GL_FIXED. The default rectangle gives (0,
    // 0), (0, 1), (1, 0), (1, 1), which is triangle strip order; the vertices drawn must follow
    // the same order.
    const GLfixed l = uv.x.Raw(), t = uv.y.Raw(), r = uv.width.Raw(), b = uv.height.Raw();
    const GLfixed coords[8] = {l, t, l, b, r, t, r, b};
    std::copy(std::begin(coords), std::end(coords), m_texCoords);
}

// A null image leaves the current texture in place. The path property is not updated, so after an
// unload the next OnLoad goes back to the path.
bool GLESTexture::SetTexture(Image *image)
{
    if (!image)
        return false;
    return image->GetTexture(m_texture);
}

bool GLESTexture::IsApplied() const { return m_texture && GetVisible(); }

void GLESTexture::Apply(RenderContext *, int unit)
{
    // A hidden or empty stage returns without touching the unit, so whatever was enabled there
    // stays enabled.
    if (!IsApplied())
        return;
    const GLenum textureUnit = GL_TEXTURE0 + GLenum(unit);
    // The client selector governs the coordinate array and glActiveTexture governs binding and
    // environment; they are separate GL state, so both must name the unit. Unit 1 selects
    // GL_TEXTURE1.
    glClientActiveTexture(textureUnit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // With no buffer object bound, GL keeps this pointer and reads it at draw time, so m_texCoords
    // must stay alive and unchanged until then.
    glTexCoordPointer(2, GL_FIXED, 0, m_texCoords);

    glActiveTexture(textureUnit);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture->GetName());
    TAVRA_ASSERT(glGetError() == GL_NO_ERROR);

    // Every value on every apply: the unit keeps whatever the last user left.
    const struct {
        GLenum name;
        const EnumProperty &value;
    } settings[] = {
        {GL_TEXTURE_ENV_MODE, m_environmentMode}, {GL_COMBINE_RGB, m_combineRGB},
        {GL_SRC0_RGB, m_sourceRGB[0]},            {GL_SRC1_RGB, m_sourceRGB[1]},
        {GL_SRC2_RGB, m_sourceRGB[2]},            {GL_OPERAND0_RGB, m_operand0RGB},
        {GL_COMBINE_ALPHA, m_combineAlpha},       {GL_SRC0_ALPHA, m_sourceAlpha[0]},
        {GL_SRC1_ALPHA, m_sourceAlpha[1]},        {GL_SRC2_ALPHA, m_sourceAlpha[2]},
        {GL_OPERAND0_ALPHA, m_operand0Alpha},
    };
    // The values are GL enumerants, passed as plain integers and not scaled to 16.16.
    for (const auto &setting : settings)
        glTexEnvx(GL_TEXTURE_ENV, setting.name, GLfixed(setting.value.GetRef()));
}

} // namespace tavra
