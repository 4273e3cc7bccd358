#pragma once
// A font made from a LogFont: a face found among the process's private font files
// (by family name) or through fontconfig (fallback DejaVu Sans), set to a pixel
// size, with rendered glyphs cached. Characters the face lacks come from another
// installed face that has them. Used on one thread at a time.
//
// Glyphs are wanted again only when a text is drawn anew: a page at rest hands them
// back with the font's FreeType faces (ReleaseIdleCaches), and they are made again,
// the same, when next asked for.
#include "platform/gdi/Gdi.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

class Font;
// The platform's font handle; the font lives as long as its shared owners.
using HFONT = Font *;

class Font {
public:
    // Pixel sizes are held to 1..kMaxPixelSize whatever height a description asks
    // for: glyph bitmaps grow with the square of the size.
    static constexpr int kMaxPixelSize = 1024;

    struct Glyph {
        int advance = 0;  // pixels
        int left = 0;     // from the pen to the first column
        int top = 0;      // from the baseline up to the first row
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> coverage;  // rows x width, 0 to 255
    };

    // Null when no face can be loaded.
    static std::shared_ptr<Font> Create(const LogFont &description);
    // What a context draws with when no font was selected into it: the fallback
    // family, 12 pixels, regular.
    static std::shared_ptr<Font> Stock();
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    const LogFont &GetLogFont() const noexcept { return m_description; }
    // The family of the face actually used.
    const std::u16string &GetFamilyName() const noexcept { return m_family; }
    const std::string &GetFilePath() const noexcept { return m_file; }

    int Ascent() const noexcept { return m_ascent; }
    int Descent() const noexcept { return m_descent; }
    int LineHeight() const noexcept { return m_ascent + m_descent; }
    // Below the baseline, in pixels.
    int UnderlineOffset() const noexcept { return m_underlineOffset; }
    int LineThickness() const noexcept { return m_lineThickness; }

    // Valid until the next ReleaseCaches of this font.
    const Glyph &GetGlyph(char32_t character);
    // What the font keeps: rendered glyphs, and faces loaded in FreeType.
    std::size_t KeptGlyphs() const noexcept { return m_glyphs.size(); }
    std::size_t LoadedFaces() const noexcept;
    // Drops the rendered glyphs and unloads the faces; on the thread that uses the font.
    void ReleaseCaches();
    // ReleaseCaches of every font whose glyphs were last asked for on the calling
    // thread (fonts of other threads are theirs to release). Answers how many
    // glyphs went.
    static std::size_t ReleaseIdleCaches();

private:
    struct Face;
    Font() = default;
    bool Open(const std::string &file, int index, bool emboldenWanted, bool obliqueWanted);
    Face *OpenFace(const std::string &file, int index);
    Face *FallbackFor(char32_t character);
    void Render(Face &face, unsigned glyphIndex, Glyph &glyph);

    LogFont m_description;
    std::u16string m_family;
    std::string m_file;
    int m_pixelSize = 12;
    bool m_embolden = false;
    bool m_oblique = false;
    int m_ascent = 0;
    int m_descent = 0;
    int m_underlineOffset = 1;
    int m_lineThickness = 1;
    std::vector<std::unique_ptr<Face>> m_faces;  // the primary first, then fallbacks
    std::unordered_map<char32_t, Face *> m_fallbackByChar;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    // The thread that last asked for a glyph.
    std::atomic<std::thread::id> m_user{};
};

} // namespace platform::gdi
