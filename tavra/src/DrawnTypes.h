#pragma once
// The type hashes of what a display list draws, for the passes that judge its
// entries (what a list's clip leaves out, what an opaque cover hides).
#include "tavra/include/NameHash.h"

#include <cstdint>

namespace tavra::drawntypes {

inline constexpr uint32_t kSprite = LiteralHash(u"GLESSprite2D");
inline constexpr uint32_t kText = LiteralHash(u"GLESText");
inline constexpr uint32_t kComponent = LiteralHash(u"Component");
inline constexpr uint32_t kCamera = LiteralHash(u"GLESBaseCamera");

} // namespace tavra::drawntypes
