#pragma once
// A font made from a font file beside the movies, in a size and style. The face
// name always comes from the file; the file is registered once per process.
#include "foundation/BString.h"
#include "platform/gdi/Font.h"
#include "tavra/include/FontResourceCache.h"
#include "tavra/include/TavraExport.h"

#include <memory>

namespace tavra {

class TAVRA_API FontResource {
public:
    FontResource() = default;
    // Copies share the font, which lives while any of them holds it.
    FontResource(const FontResource &) = default;
    FontResource &operator=(const FontResource &) = default;
    ~FontResource() = default;

    // size is the character height in pixels. name is not used. A previous font
    // of this object is released first.
    bool Load(Bstrlib::BString path, Bstrlib::BString name, int size, bool bold, bool italic, bool underline,
              bool strikeout);
    Bstrlib::BString GetFontName() const { return m_faceName; }
    // Releases the font; the face name stays.
    void Clear() { m_font.reset(); }

    operator platform::gdi::HFONT() const noexcept { return m_font.get(); }
    const std::shared_ptr<platform::gdi::Font> &GetFont() const noexcept { return m_font; }

    bool IsBold() const noexcept { return m_bold; }
    bool IsItalic() const noexcept { return m_italic; }
    bool IsUnderline() const noexcept { return m_underline; }
    bool IsStrikeout() const noexcept { return m_strikeout; }

    static FontResourceCache m_FontCache;

private:
    std::shared_ptr<platform::gdi::Font> m_font;
    Bstrlib::BString m_faceName;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strikeout = false;
};

} // namespace tavra
