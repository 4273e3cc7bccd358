#pragma once
// A font file beside the movies, made known to this process: its family name read
// from the file, the font link that makes missing characters fall back to the
// fonts linked to Tahoma, and its registration as a font resource.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

#include <cstddef>
#include <cstdint>

namespace tavra {

class TAVRA_API PrivateFont {
public:
    // Longest family name a font may have, in UTF-16 units.
    static constexpr int kMaxFaceName = 31;

    // The family name (platform 3, name id 1) of a TrueType file or of the first
    // font of a collection. False for anything that is not a valid file with such
    // a name of at most 31 units.
    static bool ReadFamilyName(const uint8_t *data, size_t size, Bstrlib::BString &name);
    // The same for a file, mapped read-only.
    static bool ReadFamilyName(const char16_t *path, Bstrlib::BString &name);
    // HKLM "Software\Microsoft\FontLink\SystemLink": the value named after the face
    // becomes Tahoma's links followed by Tahoma itself. Failures are ignored.
    static void WriteFontLink(const Bstrlib::BString &faceName);
    // Reads the family name, writes the font link and registers the file.
    static bool Register(const char16_t *path, Bstrlib::BString &faceName);
    // Removes a file that Register added.
    static void Unregister(const char16_t *path);
};

} // namespace tavra
