#include "tavra/include/GLESText.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/TextDraw.h"
#include "tavra/include/BoxBounds.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Locale.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <new>
#include <vector>

namespace tavra {

using lodrin::fixed;
namespace gdi = platform::gdi;

void *GLESText::s_pvSwigType = nullptr;

namespace {

constexpr EnumProperty::NamedValue kHorizontal[] = {
    {u"Left", int(gdi::DT_LEFT)}, {u"Center", int(gdi::DT_CENTER)}, {u"Right", int(gdi::DT_RIGHT)}};
constexpr EnumProperty::NamedValue kVertical[] = {
    {u"Top", int(gdi::DT_TOP)}, {u"Center", int(gdi::DT_VCENTER)}, {u"Bottom", int(gdi::DT_BOTTOM)}};
constexpr EnumProperty::NamedValue kTrimming[] = {
    {u"Clip", 0}, {u"End Ellipsis", int(gdi::DT_END_ELLIPSIS)}, {u"Word Ellipsis", int(gdi::DT_WORD_ELLIPSIS)}};

// The smallest power of two not below value; 0 for 0.
int TextureExtent(int value)
{
    if (value <= 0)
        return 0;
    int extent = 1;
    while (extent < value && extent < (1 << 30))
        extent <<= 1;
    return extent;
}

// Texts of one description share one loaded font: a list's rows come and go as it
// scrolls, and opening the face again for each new row's texts cost more than
// drawing them. Kept while a text holds it; looked up by views of the text's own
// strings, so that finding a shared font takes no block.
template <class Text>
struct BasicFontKey {
    Text path;
    Text name;
    int size;
    unsigned flags;
};
using FontKey = BasicFontKey<std::u16string>;
using FontKeyView = BasicFontKey<std::u16string_view>;

struct FontKeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const BasicFontKey<A> &a, const BasicFontKey<B> &b) const
    {
        const std::u16string_view aPath(a.path), aName(a.name), bPath(b.path), bName(b.name);
        return std::tie(a.size, a.flags, aPath, aName) < std::tie(b.size, b.flags, bPath, bName);
    }
};

// `loaded` false: a font that did not load, as Load leaves it (not shared).
std::shared_ptr<FontResource> SharedFont(const Bstrlib::BString &path, const Bstrlib::BString &name, int size,
                                         bool bold, bool italic, bool underline, bool strikeout, bool &loaded)
{
    loaded = true;
    static std::map<FontKey, std::weak_ptr<FontResource>, FontKeyLess> fonts;
    const FontKeyView key{path.view(), name.view(), size,
                          unsigned(bold) | unsigned(italic) << 1 | unsigned(underline) << 2 | unsigned(strikeout) << 3};
    auto found = fonts.find(key);
    if (found != fonts.end()) {
        if (std::shared_ptr<FontResource> font = found->second.lock())
            return font;
    }
    auto font = std::make_shared<FontResource>();
    loaded = font->Load(path, name, size, bold, italic, underline, strikeout);
    if (!loaded)
        return font;
    // Descriptions no text uses any more go as new ones come.
    std::erase_if(fonts, [](const auto &entry) { return entry.second.expired(); });
    fonts[FontKey{std::u16string(key.path), std::u16string(key.name), key.size, key.flags}] = font;
    return font;
}

// What a text says until it is told otherwise: one string that every text
// shares until its own is set.
const Bstrlib::BString &DefaultString()
{
    static const Bstrlib::BString text(u"Text");
    return text;
}

} // namespace

GLESText::GLESText()
    : m_string(DefaultString()), m_trimming(int(gdi::DT_END_ELLIPSIS)),
      m_size(Size(fixed::FromInt(200), fixed::FromInt(50))), m_color(Color(255, 255, 255, 255))
{
    SetTypeName(GetType());
    static const uint32_t typeHash = NameHash(GetType());
    AddTypeHash(typeHash);

    // Built once, shared by every text.
    static const auto horizontal = EnumProperty::MakeNameTable(kHorizontal);
    static const auto vertical = EnumProperty::MakeNameTable(kVertical);
    static const auto trimming = EnumProperty::MakeNameTable(kTrimming);
    m_horizontalAlignment.SetNameTable(horizontal);
    m_verticalAlignment.SetNameTable(vertical);
    m_trimming.SetNameTable(trimming);

    m_string.SetAnimatable(true);
    m_color.SetAnimatable(true);
    static PropertyList::Batch batch;
    GetPropertyList()->Add(
        batch, PropertyList::Of(LiteralHash(u"String"), m_string),
        PropertyList::Of(LiteralHash(u"Font Path"), m_fontPath),
        PropertyList::Of(LiteralHash(u"Font Name"), m_fontName),
        PropertyList::Of(LiteralHash(u"Font Size"), m_fontSize), PropertyList::Of(LiteralHash(u"Bold"), m_bold),
        PropertyList::Of(LiteralHash(u"Italic"), m_italic), PropertyList::Of(LiteralHash(u"Underline"), m_underline),
        PropertyList::Of(LiteralHash(u"Strikeout"), m_strikeout),
        PropertyList::Of(LiteralHash(u"Horizontal Alignment"), m_horizontalAlignment),
        PropertyList::Of(LiteralHash(u"Vertical Alignment"), m_verticalAlignment),
        PropertyList::Of(LiteralHash(u"Trimming"), m_trimming),
        PropertyList::Of(LiteralHash(u"Multiline"), m_multiline), PropertyList::Of(LiteralHash(u"Size"), m_size),
        PropertyList::Of(LiteralHash(u"Color"), m_color));

    m_string.Follow(this);
    m_fontPath.Follow(this);
    m_fontName.Follow(this);
    m_fontSize.Follow(this);
    m_bold.Follow(this);
    m_italic.Follow(this);
    m_underline.Follow(this);
    m_strikeout.Follow(this);
    m_horizontalAlignment.Follow(this);
    m_verticalAlignment.Follow(this);
    m_trimming.Follow(this);
    m_multiline.Follow(this);
    m_size.Follow(this);
    m_color.Follow(this);
    ComputeTextColor();
}

GLESText::~GLESText()
{
    m_font.reset();
    DeleteTexture();
}

lodrin::SwigScriptObject GLESText::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void GLESText::OnLoad()
{
    Node::OnLoad();
    ComputeTextColor();
    // A list's row that comes back keeps its font and its picture: its properties,
    // followed until the text goes, marked whatever changed while it was away.
    if (!m_font)
        m_fontChanged = true;
    // The language may have changed meanwhile.
    if (m_string.GetRef().find(u"[[", 0) >= 0)
        m_pictureChanged = true;
}

void GLESText::OnUnload()
{
    Node::OnUnload();
}

void GLESText::OnFontChanged()
{
    m_fontChanged = true;
}
void GLESText::OnPictureChanged()
{
    m_pictureChanged = true;
}
void GLESText::OnSizeChanged()
{
    m_sizeChanged = true;
}
void GLESText::OnColorChanged()
{
    ComputeTextColor();
}

void GLESText::ComputeTextColor()
{
    const Color &color = m_color.GetRef();
    m_textColor[0] = GLfixed(color.r) * 257;
    m_textColor[1] = GLfixed(color.g) * 257;
    m_textColor[2] = GLfixed(color.b) * 257;
}

void GLESText::DeleteTexture()
{
    if (m_textureName != 0)
        glDeleteTextures(1, &m_textureName);
    m_textureName = 0;
    m_textureWidth = 0;
    m_textureHeight = 0;
}

void GLESText::AssignString(std::u16string_view text)
{
    if (m_string.GetRef().view() == text)
        return;
    // The property's own string takes the units (a list row's text set again
    // and again takes no block), then fires as Set does; storing a string in
    // itself changes nothing.
    if (text.empty()) {
        m_string.Set(Bstrlib::BString());
        return;
    }
    auto &held = const_cast<Bstrlib::BString &>(m_string.GetRef());
    // A text the buffer cannot take gets a string of its own size at once (a
    // new row's words are longer than the document's placeholder), not a small
    // one grown to fit.
    if (int64_t(text.size()) >= held.capacity()) {
        m_string.Set(Bstrlib::BString(text));
        return;
    }
    Bstrlib::tagbstring units{0, int32_t(text.size()), const_cast<char16_t *>(text.data())};
    held = units;
    m_string.Set(held);
}

void GLESText::Update(UpdateContext &context)
{
    Node::Update(context);
    if (IsLoaded() && GetEffectiveVisibility() && GetRenderOpacity() != fixed()) {
        PrepareTexture();
        Rasterize();
    } else if (m_textureName != 0) {
        glDeleteTextures(1, &m_textureName);
        m_textureName = 0;
    }
}

void GLESText::PrepareTexture()
{
    if (!m_sizeChanged && m_textureName != 0)
        return;
    DeleteTexture();

    const Size &size = m_size.GetRef();
    const int wholeWidth = std::max(0, size.width.ToInt());
    const int wholeHeight = std::max(0, size.height.ToInt());
    m_textureWidth = TextureExtent(wholeWidth);
    m_textureHeight = TextureExtent(wholeHeight);
    PlaceQuad(0, 0, wholeWidth, wholeHeight, wholeWidth, wholeHeight);

    glGenTextures(1, &m_textureName);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    // Only the glyphs' coverage is kept: the colour comes with the draw, so a text is one
    // blended draw of an alpha texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, m_textureWidth, m_textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 nullptr);
    TAVRA_ASSERT(glGetError() == GL_NO_ERROR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    m_pictureChanged = true;
    m_sizeChanged = false;
}

void GLESText::PlaceQuad(int left, int top, int right, int bottom, int wholeWidth, int wholeHeight)
{
    // Texel (x, y) of the picture lies at x / wholeWidth of the box's width, so a part of
    // the box keeps the same texels where they were.
    const Size &size = m_size.GetRef();
    const auto along = [](GLfixed extent, int at, int whole) {
        return whole > 0 ? GLfixed(int64_t(extent) * at / whole) : 0;
    };
    const GLfixed x0 = along(size.width.Raw(), left, wholeWidth), x1 = along(size.width.Raw(), right, wholeWidth);
    const GLfixed y0 = along(size.height.Raw(), top, wholeHeight);
    const GLfixed y1 = along(size.height.Raw(), bottom, wholeHeight);
    const GLfixed positions[12] = {x0, -y0, 0, x0, -y1, 0, x1, -y0, 0, x1, -y1, 0};
    std::copy(std::begin(positions), std::end(positions), m_positions);

    const auto texel = [](int at, int extent) { return extent ? GLfixed((int64_t(at) << 16) / extent) : 0; };
    const GLfixed u0 = texel(left, m_textureWidth), u1 = texel(right, m_textureWidth);
    const GLfixed v0 = texel(top, m_textureHeight), v1 = texel(bottom, m_textureHeight);
    const GLfixed coords[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
    std::copy(std::begin(coords), std::end(coords), m_texCoords);
}

bool GLESText::LoadFont()
{
    if (m_fontChanged) {
        bool loaded = false;
        m_font = SharedFont(m_fontPath.Get(), m_fontName.Get(), m_fontSize.Get(), m_bold.Get(), m_italic.Get(),
                            m_underline.Get(), m_strikeout.Get(), loaded);
        if (!loaded) {
            Bstrlib::BString message(u"ERROR - Invalid font path: ");
            message += m_fontPath.Get();
            message += u" String: ";
            message += m_string.Get();
            Debug::RawTrace(message);
        }
        m_fontChanged = false;
        // Another face draws other glyphs.
        m_pictureChanged = true;
    }
    return m_font != nullptr;
}

gdi::Font *GLESText::DrawingFont(std::shared_ptr<gdi::Font> &stock)
{
    // A font that did not load leaves the context's own font selected.
    if (gdi::Font *font = *m_font)
        return font;
    stock = gdi::Font::Stock();
    return stock.get();
}

uint32_t GLESText::LayoutFormat() const
{
    uint32_t format = uint32_t(m_horizontalAlignment.GetRef()) | uint32_t(m_verticalAlignment.GetRef()) |
                      uint32_t(m_trimming.GetRef()) | gdi::DT_NOPREFIX;
    format |= m_multiline.GetRef() ? gdi::DT_WORDBREAK : gdi::DT_SINGLELINE;
    return format;
}

bool GLESText::Measure(const Bstrlib::BString &text, int &width, int &height)
{
    width = height = 0;
    if (!LoadFont())
        return false;
    std::shared_ptr<gdi::Font> stock;
    gdi::Font *font = DrawingFont(stock);
    // Measured from the top, as a wrapped text is laid out before it is placed.
    const uint32_t format = (LayoutFormat() & ~uint32_t(gdi::DT_VCENTER | gdi::DT_BOTTOM)) | gdi::DT_CALCRECT;
    gdi::Rect box{0, 0, std::max(0, m_size.GetRef().width.ToInt()), std::max(0, m_size.GetRef().height.ToInt())};
    gdi::DrawText(nullptr, font, text.view(), box, format, gdi::RGB(255, 255, 255));
    width = box.right - box.left;
    height = box.bottom - box.top;
    return true;
}

bool GLESText::PlaceCharacter(const Bstrlib::BString &text, int index, int &left, int &right)
{
    if (index < 0 || !LoadFont())
        return false;
    std::shared_ptr<gdi::Font> stock;
    gdi::Font *font = DrawingFont(stock);
    const uint32_t format = LayoutFormat() & ~uint32_t(gdi::DT_VCENTER | gdi::DT_BOTTOM);
    const gdi::Rect box{0, 0, std::max(0, m_size.GetRef().width.ToInt()), std::max(0, m_size.GetRef().height.ToInt())};
    return gdi::CharacterPlace(font, text.view(), box, format, std::size_t(index), left, right);
}

int GLESText::CharacterLeft(const Bstrlib::BString &text, int index)
{
    int left = -1, right = -1;
    return PlaceCharacter(text, index, left, right) ? left : -1;
}

int GLESText::CharacterRight(const Bstrlib::BString &text, int index)
{
    int left = -1, right = -1;
    return PlaceCharacter(text, index, left, right) ? right : -1;
}

int GLESText::MeasureWidth(const Bstrlib::BString &text)
{
    int width = 0;
    int height = 0;
    Measure(text, width, height);
    return width;
}

int GLESText::MeasureHeight(const Bstrlib::BString &text)
{
    int width = 0;
    int height = 0;
    Measure(text, width, height);
    return height;
}

bool GLESText::Rasterize()
{
    if (!LoadFont())
        return false;
    if (!m_pictureChanged)
        return true;

    const Size &size = m_size.GetRef();
    const int wholeWidth = std::max(0, size.width.ToInt());
    const int wholeHeight = std::max(0, size.height.ToInt());
    m_bitmapWidth = std::min(wholeWidth + 4, m_textureWidth);
    m_bitmapHeight = std::min(wholeHeight + 4, m_textureHeight);
    // An empty box has no picture to make (the platform would refuse the bitmap).
    if (m_bitmapWidth <= 0 || m_bitmapHeight <= 0) {
        m_pictureChanged = false;
        m_blank = true;
        return true;
    }

    // One buffer for every text drawn on this thread: a row's texts are drawn
    // again each time a list brings the row back with new words.
    uint32_t error = 0;
    thread_local std::unique_ptr<gdi::Dib> scratch;
    if (scratch ? !scratch->Reshape(m_bitmapWidth, m_bitmapHeight, &error)
                : !(scratch = gdi::Dib::Create(m_bitmapWidth, m_bitmapHeight, &error))) {
        if (error == 8 || error == 14)
            throw std::bad_alloc();
        throw std::bad_exception();
    }
    gdi::Dib *bitmap = scratch.get();
    bitmap->Fill({0, 0, m_bitmapWidth, m_bitmapHeight}, gdi::RGB(0, 0, 0));
    std::shared_ptr<gdi::Font> stock;
    gdi::Font *font = DrawingFont(stock);

    uint32_t format = LayoutFormat();

    Bstrlib::BString text = m_string.Get();
    if (Movie *movie = GetMovie())
        text = movie->GetLocale()->ProcessString(text);

    gdi::Rect box{0, 0, wholeWidth, wholeHeight};
    if ((format & gdi::DT_WORDBREAK) && (format & gdi::DT_VCENTER)) {
        // The platform centres single lines only: centre the measured block here.
        format &= ~gdi::DT_VCENTER;
        gdi::Rect measured = box;
        gdi::DrawText(nullptr, font, text.view(), measured, format | gdi::DT_CALCRECT, gdi::RGB(255, 255, 255));
        const int height = measured.bottom - measured.top;
        box.top = std::clamp((box.bottom - height - box.top) / 2, 0, box.bottom);
    }
    gdi::DrawText(bitmap, font, text.view(), box, format, gdi::RGB(255, 255, 255));

    // Drawn white on black, every channel holds the coverage; green has the most bits.
    thread_local std::vector<uint8_t> coverage;
    coverage.resize(size_t(m_bitmapWidth) * size_t(m_bitmapHeight));
    const uint16_t *pixels = bitmap->Pixels();
    const size_t stride = size_t(bitmap->Stride());
    // The box shown is the text's size; where ink falls inside it is all that needs drawing.
    int inkLeft = wholeWidth, inkTop = wholeHeight, inkRight = 0, inkBottom = 0;
    uint8_t *out = coverage.data();
    for (int y = 0; y < m_bitmapHeight; ++y) {
        const uint16_t *row = pixels + size_t(y) * stride;
        uint8_t rowInk = 0;
        for (int x = 0; x < m_bitmapWidth; ++x) {
            const unsigned green = (row[x] >> 5) & 0x3F;
            const uint8_t value = uint8_t((green << 2) | (green >> 4));
            if (value != 0 && x < wholeWidth) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x + 1);
            }
            rowInk |= value;
            *out++ = value;
        }
        if (rowInk != 0 && y < wholeHeight) {
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y + 1);
        }
    }
    m_blank = inkLeft >= inkRight || inkTop >= inkBottom;
    if (!m_blank)
        PlaceQuad(std::max(inkLeft - 1, 0), std::max(inkTop - 1, 0), std::min(inkRight + 1, wholeWidth),
                  std::min(inkBottom + 1, wholeHeight), wholeWidth, wholeHeight);

    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_bitmapWidth, m_bitmapHeight, GL_ALPHA, GL_UNSIGNED_BYTE,
                    coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    TAVRA_ASSERT(glGetError() == GL_NO_ERROR);

    ++m_rasterizeCount;
    m_pictureChanged = false;
    return true;
}

void GLESText::Render(RenderContext *)
{
    const fixed opacity = GetRenderOpacity();
    if (!GetEffectiveVisibility() || opacity == fixed())
        return;

    GLfixed world[16];
    GetWorldTransform().GetTransposed(world);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixx(world);
    glVertexPointer(3, GL_FIXED, 0, m_positions);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_DEPTH_TEST);
    // A text with no ink (an empty string, only spaces) draws nothing.
    if (m_textureName == 0 || m_blank)
        return;

    glEnable(GL_BLEND);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_textureName);
    glTexCoordPointer(2, GL_FIXED, 0, m_texCoords);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    // The text's colour where its glyphs cover the box, weighted by coverage and opacity.
    const GLfixed o = opacity.Raw();
    glColor4x(m_textColor[0], m_textColor[1], m_textColor[2], o);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GLESText::GetBounds(Vector3 *corners)
{
    GetBoxCorners(m_size.GetRef(), corners);
}

void GLESText::GetBounds(RectF &bounds)
{
    bounds = GetBoxRect(m_size.GetRef());
}

} // namespace tavra
