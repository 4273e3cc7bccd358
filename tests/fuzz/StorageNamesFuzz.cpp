// The engine's storage-card value names song tables: any text gives at most five
// names of at most 30 units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/audio/store/SongTables.h"

using Trelin::Services::AudioManager::amdb::SongTables;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const auto names = SongTables::ParseCardNames(text);
    if (names.size() > SongTables::kSlots - 1)
        std::abort();
    for (const auto &name : names) {
        if (name.size() > SongTables::kMaxNameLength)
            std::abort();
    }
    return 0;
}
