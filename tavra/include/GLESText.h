#pragma once
// A string drawn in a box: rasterised white on black with a font file's face
// into a 5-6-5 picture, uploaded as a texture and drawn as a coverage mask in two
// blended passes, so that the text takes any colour and fades with the node's
// world opacity. It rasterises again only when the picture changed.
#include "foundation/BString.h"
#include "tavra/include/BoolProperty.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/FontResource.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/Node.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/StringProperty.h"

#include <GLES/gl.h>

#include <memory>

namespace tavra {

class TAVRA_API GLESText : public Node {
public:
    GLESText();
    ~GLESText() override;
    GLESText(const GLESText &) = delete;
    GLESText &operator=(const GLESText &) = delete;

    static const char16_t *GetType() noexcept { return u"GLESText"; }

    void Update(UpdateContext &context) override;
    void Render(RenderContext *context) override;
    // (0, 0), (0, -h), (w, 0), (w, -h) of "Size".
    void GetBounds(Vector3 *corners) override;
    // (0, 0, w, -h).
    void GetBounds(RectF &bounds) override;

    // Setters fire the property's change event, equal or not.
    Bstrlib::BString GetString() const { return m_string.Get(); }
    void SetString(const Bstrlib::BString &text) { m_string.Set(text); }
    // As SetString, but an equal text is not stored again and fires nothing; a
    // different one is copied into the string's own buffer where it fits.
    void AssignString(std::u16string_view text);
    // The width and height in pixels that the text takes laid out as this node
    // lays out its string (its font, its width, its breaking of lines): what a
    // script that keeps a caret in view measures. 0 without a font.
    int MeasureWidth(const Bstrlib::BString &text);
    int MeasureHeight(const Bstrlib::BString &text);
    // Where the character with `index` code points before it in the text is
    // drawn as this node lays the text out: the left and right of its advance,
    // from the node's left, as it shows (a right-to-left letter in its visual
    // place). -1 when the character is not drawn. What a tap in a text box is
    // placed by.
    int CharacterLeft(const Bstrlib::BString &text, int index);
    int CharacterRight(const Bstrlib::BString &text, int index);
    Color GetColor() const { return m_color.Get(); }
    void SetColor(const Color &color) { m_color.Set(color); }
    Bstrlib::BString GetFontName() const { return m_fontName.Get(); }
    void SetFontName(const Bstrlib::BString &name) { m_fontName.Set(name); }
    Bstrlib::BString GetFontPath() const { return m_fontPath.Get(); }
    void SetFontPath(const Bstrlib::BString &path) { m_fontPath.Set(path); }
    int GetFontSize() const { return m_fontSize.Get(); }
    void SetFontSize(int size) { m_fontSize.Set(size); }
    int GetVerticalAlignment() const { return m_verticalAlignment.Get(); }
    void SetVerticalAlignment(int alignment) { m_verticalAlignment.Set(alignment); }
    int GetHorizontalAlignment() const { return m_horizontalAlignment.Get(); }
    void SetHorizontalAlignment(int alignment) { m_horizontalAlignment.Set(alignment); }

    StringProperty &GetStringProperty() noexcept { return m_string; }
    FilepathProperty &GetFontPathProperty() noexcept { return m_fontPath; }
    StringProperty &GetFontNameProperty() noexcept { return m_fontName; }
    IntProperty &GetFontSizeProperty() noexcept { return m_fontSize; }
    BoolProperty &GetBold() noexcept { return m_bold; }
    BoolProperty &GetItalic() noexcept { return m_italic; }
    BoolProperty &GetUnderline() noexcept { return m_underline; }
    BoolProperty &GetStrikeout() noexcept { return m_strikeout; }
    EnumProperty &GetHorizontalAlignmentProperty() noexcept { return m_horizontalAlignment; }
    EnumProperty &GetVerticalAlignmentProperty() noexcept { return m_verticalAlignment; }
    EnumProperty &GetTrimming() noexcept { return m_trimming; }
    BoolProperty &GetMultiline() noexcept { return m_multiline; }
    SizeProperty &GetSize() noexcept { return m_size; }
    ColorProperty &GetColorProperty() noexcept { return m_color; }

    // What was last built (for hosts and tests).
    GLuint GetTextureName() const noexcept { return m_textureName; }
    int GetTextureWidth() const noexcept { return m_textureWidth; }
    int GetTextureHeight() const noexcept { return m_textureHeight; }
    int GetBitmapWidth() const noexcept { return m_bitmapWidth; }
    int GetBitmapHeight() const noexcept { return m_bitmapHeight; }
    // How many times the text was drawn into a picture.
    int GetRasterizeCount() const noexcept { return m_rasterizeCount; }
    const std::shared_ptr<FontResource> &GetFont() const noexcept { return m_font; }
    const GLfixed *GetPositions() const noexcept { return m_positions; }
    const GLfixed *GetTexCoords() const noexcept { return m_texCoords; }
    // Whether the last picture made has no ink: such a text draws nothing.
    bool IsBlank() const noexcept { return m_blank; }
    // The text colour, 16.16 per channel.
    const GLfixed *GetTextColor() const noexcept { return m_textColor; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    void OnUnload() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    void OnFontChanged();
    void OnPictureChanged();
    void OnSizeChanged();
    void OnColorChanged();

    // A property the text follows from its making: its follow-up runs first on
    // every change, with no handler of the text in the property's event (a list
    // makes rows of several texts as it scrolls, and fourteen handlers each were
    // most of what a new text cost).
    template <class P, void (GLESText::*Changed)()>
    using FollowedProperty = OwnerFollowedProperty<P, GLESText, Changed>;
    template <class P>
    using FontProperty = FollowedProperty<P, &GLESText::OnFontChanged>;
    template <class P>
    using PictureProperty = FollowedProperty<P, &GLESText::OnPictureChanged>;

    void ComputeTextColor();
    void PrepareTexture();
    // Puts the drawn quad over the part [left, right) x [top, bottom) of the picture.
    void PlaceQuad(int left, int top, int right, int bottom, int wholeWidth, int wholeHeight);
    bool Rasterize();
    // Loads the font when it changed; false without one.
    bool LoadFont();
    // The loaded font, else the stock one, which `stock` keeps while it is used.
    platform::gdi::Font *DrawingFont(std::shared_ptr<platform::gdi::Font> &stock);
    uint32_t LayoutFormat() const;
    bool Measure(const Bstrlib::BString &text, int &width, int &height);
    bool PlaceCharacter(const Bstrlib::BString &text, int index, int &left, int &right);
    void DeleteTexture();

    PictureProperty<StringProperty> m_string;
    FontProperty<FilepathProperty> m_fontPath;
    FontProperty<StringProperty> m_fontName;
    FontProperty<IntProperty> m_fontSize{12};
    FontProperty<BoolProperty> m_bold{false};
    FontProperty<BoolProperty> m_italic{false};
    FontProperty<BoolProperty> m_underline{false};
    FontProperty<BoolProperty> m_strikeout{false};
    PictureProperty<EnumProperty> m_horizontalAlignment{0};
    PictureProperty<EnumProperty> m_verticalAlignment{0};
    PictureProperty<EnumProperty> m_trimming;
    PictureProperty<BoolProperty> m_multiline{false};
    FollowedProperty<SizeProperty, &GLESText::OnSizeChanged> m_size;
    FollowedProperty<ColorProperty, &GLESText::OnColorChanged> m_color;

    std::shared_ptr<FontResource> m_font;
    GLuint m_textureName = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_bitmapWidth = 0;
    int m_bitmapHeight = 0;
    int m_rasterizeCount = 0;
    GLfixed m_positions[12] = {};
    GLfixed m_texCoords[8] = {};
    GLfixed m_textColor[3] = {};
    bool m_sizeChanged = true;
    bool m_pictureChanged = true;
    bool m_blank = true; // the last picture made has no ink
    bool m_fontChanged = true;
};

} // namespace tavra
