#pragma once
// The keyframes of one property, sorted by frame with no two at the same frame,
// and the interpolation function of the property's type.
#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/Keyframe.h"
#include "tavra/include/List.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyValueReader.h"

#include <algorithm>
#include <cstdint>

namespace tavra {

template <class T, class Interpolation>
class KeyframeTrack {
public:
    KeyframeTrack() : m_keyframes(List<Keyframe<T>>::kDefaultGrowBy) {}
    KeyframeTrack(const KeyframeTrack &) = delete;
    KeyframeTrack &operator=(const KeyframeTrack &) = delete;

    static void Interpolate(int32_t t, int32_t d, const T &from, const T &to, int32_t easing, T &out)
    {
        Interpolation::Interpolate(t, d, from, to, easing, out);
    }

    // False without keyframes. Between two keyframes the value moves along the
    // type's curve with easing 0; before the first and after the last it holds.
    bool GetValueAtFrame(int32_t frame, T &out) const
    {
        const Keyframe<T> *previous = nullptr;
        for (const Keyframe<T> &keyframe : m_keyframes) {
            if (keyframe.frame == frame) {
                out = keyframe.value;
                return true;
            }
            if (keyframe.frame > frame) {
                if (previous)
                    Interpolate(frame - previous->frame, keyframe.frame - previous->frame, previous->value,
                                keyframe.value, 0, out);
                else
                    out = keyframe.value;
                return true;
            }
            previous = &keyframe;
        }
        if (!previous)
            return false;
        out = previous->value;
        return true;
    }

    // A keyframe at an existing frame takes the new value.
    bool AddKeyframe(int32_t frame, const T &value)
    {
        for (Keyframe<T> &keyframe : m_keyframes) {
            if (keyframe.frame == frame) {
                keyframe.value = value;
                return true;
            }
        }
        if (!m_keyframes.Add(Keyframe<T>{frame, value}))
            return false;
        std::sort(m_keyframes.begin(), m_keyframes.end(),
                  [](const Keyframe<T> &a, const Keyframe<T> &b) { return a.frame < b.frame; });
        return true;
    }

    // Reads the node's "Keyframes" list. On failure the keyframes read so far stay.
    bool LoadKeyframes(IDeserializerNode &node)
    {
        IDeserializerNode::Ptr keyframes;
        if (!node.GetChild(NameHash(u"Keyframes"), keyframes) || !keyframes)
            return false;
        IDeserializerNode::List children;
        if (!keyframes->GetChildren(NameHash(u"Keyframe"), children))
            return false;
        for (const IDeserializerNode::Ptr &child : children) {
            int frame = 0;
            child->GetValue(NameHash(u"Frame"), frame);
            T value{};
            if (!ReadPropertyValue(*child, NameHash(u"Value"), value))
                return false;
            if (!AddKeyframe(frame, value))
                return false;
        }
        return true;
    }

    int GetCount() const noexcept { return m_keyframes.GetCount(); }
    const Keyframe<T> &operator[](int index) const { return m_keyframes[index]; }

private:
    List<Keyframe<T>> m_keyframes;
};

} // namespace tavra
