#pragma once
// The seed text of a new contact store: "[contact]" starts a contact and each
// "Field=Value" line after it sets one of its fields (the store's field names;
// a later line for the same field replaces the earlier one). "QxvFavorite" and
// "QxvFavoriteNumber" take a decimal or 0x-hexadecimal 32-bit number,
// "Birthday" and "Anniversary" a date "YYYY-MM-DD" (1601 to 9999), "Picture" the
// path of an image file in the device root; every other field takes its text.
// Comments start with '#'. A line that sets nothing valid is skipped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pim/PropertyValue.h"

namespace platform::pim {

using SeedContact = std::vector<std::pair<int, PropertyValue>>;

inline constexpr std::size_t kMaxContactSeedLine = 4096;
// Contacts beyond this many are not read.
inline constexpr std::size_t kMaxSeedContacts = 10000;

// Reads a picture named by the seed: its bytes, or nothing when it is refused.
using SeedPictureReader = std::function<std::optional<std::vector<std::uint8_t>>(const std::string &path)>;

// Hands each contact with at least one field to `add` as soon as it ends, so
// that no more than one contact is held at a time.
void ReadContactSeed(std::istream &in, const SeedPictureReader &picture, const std::function<void(SeedContact &&)> &add);

// The bytes of a picture file of the device root: nothing for a path that
// leaves the root (absolute, or with a ".." part), for anything but a regular
// file, or for one larger than the store takes.
std::optional<std::vector<std::uint8_t>> ReadSeedPicture(const std::string &deviceRoot, const std::string &path);

} // namespace platform::pim
