#pragma once
// Playlist ids in texts: a playlist's UID is "ID" and its id in decimal.
#include <cstdint>
#include <string_view>

namespace Trelin::Services::AudioManager {

// The decimal integer at the start of the text (an optional sign, then digits;
// no digits give 0; saturated to 32 bits).
std::int32_t LeadingInteger(std::u16string_view text);
// The id of a UID: the number after its first two characters (0 for a shorter text).
std::int32_t PlaylistIdOfUid(std::u16string_view uid);

} // namespace Trelin::Services::AudioManager
