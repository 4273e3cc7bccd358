#pragma once
// Reading a property's value from a document node. Every reader leaves the
// output alone when the value is missing or unreadable.
#include "foundation/BString.h"
#include "foundation/Fixed.h"
#include "tavra/include/Color.h"
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstdint>

namespace tavra {

template <class T>
inline bool ReadPropertyValue(IDeserializerNode &node, uint32_t name, T &value)
{
    return node.GetValue(name, value);
}

// Documents hold the raw 16.16 value.
template <>
inline bool ReadPropertyValue(IDeserializerNode &node, uint32_t name, lodrin::fixed &value)
{
    int raw = 0;
    if (!node.GetValue(name, raw))
        return false;
    value = lodrin::fixed::FromRaw(raw);
    return true;
}

} // namespace tavra
