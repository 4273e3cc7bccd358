#pragma once
// Font files added for this process only, as the platform's font-resource calls
// do: each add of a path counts once more, each remove once less; a file's faces
// are found by family name until its count drops to 0.
#include <string>
#include <string_view>

namespace platform::gdi {

// The number of faces in the file; 0 when it is not a font file FreeType reads.
int AddFontResource(const std::string &hostPath);
// False when the path was not added.
bool RemoveFontResource(const std::string &hostPath);
// How many adds of the path are not yet removed.
int FontResourceUseCount(const std::string &hostPath);

struct PrivateFace {
    std::string file;
    int index = 0;
    bool bold = false;
    bool italic = false;
};
// The added face of the family (compared without regard to case) closest to the
// style; false when no added file has the family.
bool FindPrivateFace(std::u16string_view family, bool bold, bool italic, PrivateFace &result);

// The face of the family closest to the style among the fonts installed on the
// device (the font files of its \Windows\Fonts folder, read once for each device
// root); false when none has the family.
bool FindDeviceFace(std::u16string_view family, bool bold, bool italic, PrivateFace &result);

} // namespace platform::gdi
