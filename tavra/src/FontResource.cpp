/*
 * Builds a platform font from a file path, size and style: the shared cache turns the path into a
 * face name, and the font is created from a description carrying that name.
 */
#include "tavra/include/FontResource.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>

namespace tavra {

FontResourceCache FontResource::m_FontCache;

bool FontResource::Load(Bstrlib::BString path, Bstrlib::BString name, int size, bool bold, bool italic,
                        bool underline, bool strikeout)
{
    (void)name;
    // Dropped first, so a failed load leaves no font rather than the previous one.
    m_font.reset();
    m_bold = bold;
    m_italic = italic;
    m_underline = underline;
    m_strikeout = strikeout;
    if (!m_FontCache.GetFaceName(path, m_faceName))
        return false;

    // A size of 12 becomes a height of -12.
    platform::gdi::LogFont description;
    // Negated as the platform reads heights; INT_MIN has no negation.
    description.height = -std::clamp(size, -platform::gdi::Font::kMaxPixelSize, platform::gdi::Font::kMaxPixelSize);
    description.weight = bold ? platform::gdi::FW_BOLD : platform::gdi::FW_NORMAL;
    description.italic = italic;
    description.underline = underline;
    description.strikeOut = strikeout;
    description.charSet = platform::gdi::DEFAULT_CHARSET;
    description.quality = platform::gdi::ANTIALIASED_QUALITY;
    // A GDI face name holds 32 characters including the terminator, hence 31.
    description.faceName.assign(m_faceName.view().substr(0, 31));
    m_font = platform::gdi::Font::Create(description);
    return m_font != nullptr;
}

} // namespace tavra
