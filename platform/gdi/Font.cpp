/*
 * Turns a font description into a FreeType face, and characters into cached coverage bitmaps.
 * Create tries private fonts, device fonts, fontconfig's choice for the name and then the fallback
 * family; Open loads a candidate and works out its pixel size, cell and underline. GetGlyph
 * answers from the cache or loads the face again if it was released, turns to another face when
 * the character is missing, and has Render fill the new entry. Live fonts are registered in a
 * locked set, through which ReleaseIdleCaches empties those last used by the calling thread.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/FontFile.h"
#include "platform/gdi/FreeTypeLibrary.h"
#include "platform/gdi/PrivateFonts.h"
#include "platform/text/Utf.h"

#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace platform::gdi {

namespace {

constexpr const char kFallbackFamily[] = "DejaVu Sans";
constexpr int kDefaultPixelSize = 12;
constexpr size_t kMaxFaceName = 31;

// The face fontconfig chose. The bold and italic flags tell what the file itself offers, so that
// Create has Open synthesize just the part that is missing.
struct Match {
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
};

// fontconfig's best face for the pattern's wishes; false when it has none.
bool MatchPattern(FcPattern *pattern, Match &result, char32_t mustHave = 0)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &outcome);
    if (!match)
        return false;
    bool found = false;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcCharSet *charset = nullptr;
        // fontconfig returns its closest face even when that face lacks the wanted character, so
        // the character set is checked here.
        found = mustHave == 0 ||
                (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
                 FcCharSetHasChar(charset, FcChar32(mustHave)));
        // Copied before FcPatternDestroy, because the string belongs to the match. The result is
        // filled in even when the character is missing and false is returned.
        result.file = reinterpret_cast<const char *>(file);
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        result.index = index;
        result.bold = weight >= FC_WEIGHT_DEMIBOLD;
        result.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

bool MatchFamily(const std::string &family, bool bold, bool italic, Match &result)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    const bool found = MatchPattern(pattern, result);
    FcPatternDestroy(pattern);
    return found;
}

// Names no family, so that the character's coverage leads the choice, with weight and slant as
// further wishes.
bool MatchCharacter(char32_t character, bool bold, bool italic, Match &result)
{
    FcPattern *pattern = FcPatternCreate();
    FcCharSet *charset = FcCharSetCreate();
    bool found = false;
    if (pattern && charset && FcCharSetAddChar(charset, FcChar32(character))) {
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        found = MatchPattern(pattern, result, character);
    }
    if (charset)
        FcCharSetDestroy(charset);
    if (pattern)
        FcPatternDestroy(pattern);
    return found;
}

// Rounds 26.6 fixed point up to whole pixels: 64 gives 1, 65 gives (65 + 63) >> 6 = 2.
int CeilPixels(FT_Pos value) { return int((value + 63) >> 6); }

// Every live font, for ReleaseIdleCaches. A font leaves it first thing when it
// is destroyed, so a font found here under the lock is whole.
std::mutex g_liveMutex;
std::unordered_set<Font *> &LiveFonts()
{
    static auto *fonts = new std::unordered_set<Font *>; // outlives fonts freed at exit
    return *fonts;
}

} // namespace

// One face of one file at the font's pixel size. The FreeType object can be dropped and made again
// while the Face itself stays, so pointers to it remain good; whoever uses `face` calls Load
// first.
struct Font::Face {
    FT_Face face = nullptr;
    std::string file;
    int index = 0;
    int pixelSize = 0; // what the face was set to, again when it is loaded again
    // The file the face is read from (each loaded face holds it too).
    std::shared_ptr<const FontFile> source;

    // Made from the file, set to pixelSize; true when it is there.
    bool Load()
    {
        if (face)
            return true;
        {
            std::lock_guard<std::mutex> guard(FreeTypeLock());
            FT_Library library = FreeTypeLibrary();
            if (!library || !source || source->OpenFace(library, index, &face) != 0) {
                face = nullptr;
                return false;
            }
        }
        // Outside the lock's scope on purpose: on failure Unload takes the same mutex, which would
        // deadlock if it were still held.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            Unload();
            return false;
        }
        return true;
    }
    void Unload()
    {
        if (!face)
            return;
        std::lock_guard<std::mutex> guard(FreeTypeLock());
        FT_Done_Face(face);
        face = nullptr;
    }
    ~Face() { Unload(); }
};

std::shared_ptr<Font> Font::Create(const LogFont &description)
{
    std::shared_ptr<Font> font(new Font);
    {
        const std::lock_guard lock(g_liveMutex);
        LiveFonts().insert(font.get());
    }
    font->m_description = description;
    if (font->m_description.faceName.size() > kMaxFaceName)
        font->m_description.faceName.resize(kMaxFaceName);
    // A view into the font's own description, taken after the cut; changing faceName later in this
    // function would leave it dangling.
    const std::u16string_view name = font->m_description.faceName;
    const bool bold = description.weight >= 600;
    const bool italic = description.italic;

    // In each step below, a face that is found but cannot be opened falls through to the next
    // source. Bold or slant is synthesized when it was asked for and the face lacks it: a bold
    // wish met by a regular file is emboldened.
    PrivateFace added;
    if (!name.empty() && FindPrivateFace(name, bold, italic, added) &&
        font->Open(added.file, added.index, bold && !added.bold, italic && !added.italic))
        return font;

    // Then the fonts installed on the device, and only then the host's.
    PrivateFace installed;
    // Kept in a variable of its own because the call below takes a view of it.
    const std::u16string fallback = name.empty() ? platform::text::FromUtf8(kFallbackFamily) : std::u16string();
    if (FindDeviceFace(name.empty() ? std::u16string_view(fallback) : name, bold, italic, installed) &&
        font->Open(installed.file, installed.index, bold && !installed.bold, italic && !installed.italic))
        return font;

    Match match;
    const std::string family = name.empty() ? std::string(kFallbackFamily) : platform::text::ToUtf8(name);
    if (MatchFamily(family, bold, italic, match) &&
        font->Open(match.file, match.index, bold && !match.bold, italic && !match.italic))
        return font;
    // Reached when the named family gave no usable file; the wanted weight and slant still apply.
    if (MatchFamily(kFallbackFamily, bold, italic, match) &&
        font->Open(match.file, match.index, bold && !match.bold, italic && !match.italic))
        return font;
    return nullptr;
}

Font::~Font()
{
    // The lock is released before the members are destroyed, so the faces are unloaded after the
    // font has left the set.
    const std::lock_guard lock(g_liveMutex);
    LiveFonts().erase(this);
}

std::size_t Font::LoadedFaces() const noexcept
{
    return std::size_t(std::count_if(m_faces.begin(), m_faces.end(), [](const auto &face) { return face->face != nullptr; }));
}

// References handed out by GetGlyph end here. The Face objects stay, since m_fallbackByChar points
// at them.
void Font::ReleaseCaches()
{
    // Swapped out, not cleared: the table's buckets go too.
    std::unordered_map<char32_t, Glyph>().swap(m_glyphs);
    // FreeType's state for a face at a size (its hinting program's memory, the
    // glyph slot) is most of what a font holds: the faces are loaded again from
    // their files when a glyph is next wanted.
    for (const auto &face : m_faces)
        face->Unload();
}

std::size_t Font::ReleaseIdleCaches()
{
    const std::thread::id self = std::this_thread::get_id();
    std::size_t released = 0;
    // Held while Unload takes FreeTypeLock, so code that holds FreeTypeLock must not ask for this
    // mutex.
    const std::lock_guard lock(g_liveMutex);
    for (Font *font : LiveFonts()) {
        // A font last used by another thread may be in the middle of drawing there, and neither
        // its glyph table nor its faces have a lock of their own.
        if (font->m_user.load(std::memory_order_relaxed) != self)
            continue;
        // Counts glyphs, not bytes, and is read before the table is emptied.
        released += font->m_glyphs.size();
        font->ReleaseCaches();
    }
    return released;
}

std::shared_ptr<Font> Font::Stock()
{
    // Made once, at the first call; if no font could be opened then, null is the answer from there
    // on. The negative height asks for an em of 12 pixels, not a cell of 12.
    static const std::shared_ptr<Font> stock = [] {
        LogFont description;
        description.height = -kDefaultPixelSize;
        return Create(description);
    }();
    return stock;
}

Font::Face *Font::OpenFace(const std::string &file, int index)
{
    // Characters that fall back to the same file share one Face. One found here may have been
    // unloaded, hence the Load.
    for (const auto &face : m_faces)
        if (face->file == file && face->index == index)
            return face->Load() ? face.get() : nullptr;
    auto face = std::make_unique<Face>();
    face->file = file;
    face->index = index;
    face->pixelSize = m_pixelSize;
    face->source = FontFile::Open(file);
    if (!face->Load())
        return nullptr;
    m_faces.push_back(std::move(face));
    return m_faces.back().get();
}

bool Font::Open(const std::string &file, int index, bool emboldenWanted, bool obliqueWanted)
{
    // Create may call this for several candidates, so what a failed one left is dropped. The
    // fallback table must go along with m_faces, which owns the faces it points at.
    m_faces.clear();
    m_glyphs.clear();
    m_fallbackByChar.clear();
    m_embolden = emboldenWanted;
    m_oblique = obliqueWanted;

    // The pixel size follows from the face's design metrics, so it is set on a
    // face opened at any size first.
    m_pixelSize = kDefaultPixelSize;
    Face *face = OpenFace(file, index);
    if (!face)
        return false;
    FT_Face ft = face->face;
    const int height = m_description.height;
    // In double: the height may be any int, INT_MIN included.
    double pixels = kDefaultPixelSize;
    // A negative height is the em size itself. A positive one is the height of the whole cell,
    // converted through the design metrics: height 20 with 2048 units per em and a Windows ascent
    // and descent of 1900 and 500 gives 20 * 2048 / 2400, rounded to 17.
    if (height < 0) {
        pixels = -double(height);
    } else if (height > 0) {
        long cell = long(ft->ascender) - long(ft->descender);
        if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)))
            if (os2->usWinAscent + os2->usWinDescent > 0)
                cell = long(os2->usWinAscent) + long(os2->usWinDescent);
        pixels = cell > 0 ? std::round(double(height) * ft->units_per_EM / double(cell)) : double(height);
    }
    // Clamped while still a double, because the negation of INT_MIN does not fit an int.
    m_pixelSize = int(std::clamp(pixels, 1.0, double(kMaxPixelSize)));
    if (FT_IS_SCALABLE(ft)) {
        if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(m_pixelSize)) != 0)
            return false;
        // Noted so that a later Load restores this size and not the provisional one.
        face->pixelSize = m_pixelSize;
    }

    const FT_Size_Metrics &metrics = ft->size->metrics;
    m_ascent = CeilPixels(metrics.ascender);
    m_descent = CeilPixels(-metrics.descender);
    // The platform's cell is the Windows ascent and descent of the font.
    if (const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
        if (FT_IS_SCALABLE(ft) && os2->usWinAscent + os2->usWinDescent > 0) {
            const double scale = double(m_pixelSize) / ft->units_per_EM;
            // The sum is rounded first and the descent takes the rest, so both parts add up to the
            // cell. At 17 pixels, 1900 and 500 of 2048 units give a cell of 20, an ascent of 16
            // and a descent of 4.
            const int cell = int(std::lround((os2->usWinAscent + os2->usWinDescent) * scale));
            m_ascent = int(std::lround(os2->usWinAscent * scale));
            m_descent = cell - m_ascent;
        }
    }
    if (FT_IS_SCALABLE(ft)) {
        // FreeType gives a position below the baseline as negative; negated, it counts downwards.
        // Offset and thickness are at least one pixel, so a small font still shows its line.
        m_underlineOffset = std::max(1, int(-FT_MulFix(ft->underline_position, metrics.y_scale) >> 6));
        m_lineThickness = std::max(1, int(FT_MulFix(ft->underline_thickness, metrics.y_scale) >> 6));
    }
    m_file = file;
    m_family = ft->family_name ? platform::text::FromUtf8(ft->family_name) : std::u16string();
    return true;
}

Font::Face *Font::FallbackFor(char32_t character)
{
    auto known = m_fallbackByChar.find(character);
    // A stored null is an answer too: a character without a face costs one fontconfig search, not
    // one per use.
    if (known != m_fallbackByChar.end())
        return known->second;
    Face *face = nullptr;
    Match match;
    if (MatchCharacter(character, m_description.weight >= 600, m_description.italic, match)) {
        face = OpenFace(match.file, match.index);
        // The face's own character map decides, whatever fontconfig's character set said.
        if (face && FT_Get_Char_Index(face->face, FT_ULong(character)) == 0)
            face = nullptr;
    }
    m_fallbackByChar.emplace(character, face);
    return face;
}

const Font::Glyph &Font::GetGlyph(char32_t character)
{
    // Marks this thread as the font's user before the cache is touched; ReleaseIdleCaches goes by
    // it.
    m_user.store(std::this_thread::get_id(), std::memory_order_relaxed);
    auto cached = m_glyphs.find(character);
    if (cached != m_glyphs.end())
        return cached->second;
    // The font's own face, which Open loads before any fallback joins the list.
    Face *face = m_faces.front().get();
    // Only when the face cannot be loaded again (out of memory): nothing is drawn.
    static const Glyph none;
    if (!face->Load())
        return none;
    // The entry exists before it is rendered, so a glyph that fails to render is cached as it
    // stands and not tried again. Later insertions leave the returned reference valid, as
    // unordered_map does not move its elements.
    Glyph &glyph = m_glyphs[character];
    unsigned index = FT_Get_Char_Index(face->face, FT_ULong(character));
    // Index 0 is the face's missing-glyph shape. Control characters skip the fallback search;
    // another character without a usable fallback is drawn with that shape.
    if (index == 0 && character >= 0x20) {
        if (Face *other = FallbackFor(character); other && other->Load()) {
            face = other;
            index = FT_Get_Char_Index(face->face, FT_ULong(character));
        }
    }
    Render(*face, index, glyph);
    return glyph;
}

void Font::Render(Face &face, unsigned glyphIndex, Glyph &glyph)
{
    const bool mono = m_description.quality == NONANTIALIASED_QUALITY;
    // Embedded bitmaps are passed over, so that there is an outline to embolden or slant.
    FT_Int32 loadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
    if (mono)
        loadFlags |= FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face.face, glyphIndex, loadFlags) != 0)
        return;
    FT_GlyphSlot slot = face.face->glyph;
    if (m_embolden)
        FT_GlyphSlot_Embolden(slot);
    if (m_oblique)
        FT_GlyphSlot_Oblique(slot);
    // Read after emboldening, which can widen the advance, and before rendering, so a glyph that
    // fails to render still moves the pen. Rounded to nearest: 480 (7.5 pixels) gives (480 + 32)
    // >> 6 = 8.
    glyph.advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap &bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.rows = int(bitmap.rows);
    // Rows are packed at the glyph's width without padding and start at zero, which is what
    // remains for a pixel mode not handled below.
    glyph.coverage.assign(size_t(glyph.width) * size_t(glyph.rows), 0);
    for (int y = 0; y < glyph.rows; ++y) {
        // The pitch is the step between FreeType's rows in bytes; it can exceed the width and be
        // negative, hence the signed product.
        const unsigned char *row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        uint8_t *out = glyph.coverage.data() + size_t(y) * size_t(glyph.width);
        for (int x = 0; x < glyph.width; ++x) {
            // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x = 10 tests
            // 0x20 in byte 1. Grey levels are stretched to 0-255: level 5 of 16 becomes 5 * 255 /
            // 15 = 85.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                out[x] = uint8_t(bitmap.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, bitmap.num_grays - 1));
        }
    }
}

} // namespace platform::gdi
