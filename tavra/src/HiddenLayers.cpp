#include "tavra/src/HiddenLayers.h"

#include "tavra/include/Component.h"
#include "tavra/include/DisplayList.h"
#include "tavra/include/GLESBaseCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/RenderContext.h"
#include "tavra/src/DeviceBox.h"
#include "tavra/src/DrawnTypes.h"

#include <algorithm>
#include <cstdint>


namespace tavra {

namespace {

constexpr uint32_t kMaskType = LiteralHash(u"GLESMask");
constexpr uint32_t kListType = LiteralHash(u"ListViewBase");
// Masks open inside masks: deeper than this is drawn as it is.
constexpr int kMaxOpen = 16;
// Components inside components: deeper than this is drawn as it is.
constexpr int kMaxCoverDepth = 32;
// A cover's edges may miss the view's by this much (device units) from rounding.
constexpr float kSlack = 1e-4f;

class CoverPass {
public:
    CoverPass(const float *projection, float left, float bottom, float right, float top)
        : m_projection(projection), m_left(left), m_bottom(bottom), m_right(right), m_top(top)
    {
    }

    // Whether the list, from `first` on, holds a cover; if so what it draws before
    // the cover is taken out.
    bool Hide(DisplayList &list, std::size_t first, int depth)
    {
        if (depth > kMaxCoverDepth)
            return false;
        // A second camera means another view: nothing is judged.
        for (std::size_t i = first; i < list.GetCount(); ++i)
            if (list[i]->GetTypeList().TypeOf(drawntypes::kCamera))
                return false;
        // Entries between a mask's (or a list's) two entries are clipped: no cover
        // among those. Walking back, a bracket's second entry comes first.
        const Node *open[kMaxOpen];
        int openCount = 0;
        for (std::size_t i = list.GetCount(); i-- > first;) {
            Node *node = list[i];
            const TypeList &types = node->GetTypeList();
            const uint32_t type = types.GetCurrentType();
            if (type == drawntypes::kSprite || type == drawntypes::kText || types.TypeOf(drawntypes::kComponent)) {
                if (openCount > 0 || !Covers(node, depth))
                    continue;
                m_removed += list.RemoveIf(first, i, [](Node *candidate) {
                    const TypeList &kinds = candidate->GetTypeList();
                    const uint32_t kind = kinds.GetCurrentType();
                    return kind == drawntypes::kSprite || kind == drawntypes::kText || kinds.TypeOf(drawntypes::kComponent);
                });
                return true;
            }
            if (openCount > 0 && open[openCount - 1] == node) {
                --openCount;
            } else if (types.TypeOf(kMaskType) || types.TypeOf(kListType)) {
                if (openCount == kMaxOpen)
                    return false;
                open[openCount++] = node;
            }
        }
        return false;
    }

    std::size_t Removed() const { return m_removed; }

private:
    bool Covers(Node *node, int depth)
    {
        if (!node->GetVisible())
            return false;
        const TypeList &types = node->GetTypeList();
        if (types.GetCurrentType() == drawntypes::kSprite) {
            auto *sprite = static_cast<GLESSprite2D *>(node);
            if (!sprite->HidesWhatIsUnder())
                return false;
            Vector3 corners[4];
            sprite->GetBounds(corners);
            Box box;
            return DeviceBox(sprite->GetWorldTransform(), m_projection, corners, box) && box.left <= m_left + kSlack &&
                   box.bottom <= m_bottom + kSlack && box.right >= m_right - kSlack && box.top >= m_top - kSlack;
        }
        if (types.TypeOf(drawntypes::kComponent) && node->GetEffectiveVisibility()) {
            if (MovieClip *clip = static_cast<Component *>(node)->PeekComponentClip())
                return Hide(*clip->GetDisplayList(), 0, depth + 1);
        }
        return false;
    }

    const float *m_projection;
    // The area drawn on, in device coordinates.
    float m_left, m_bottom, m_right, m_top;
    std::size_t m_removed = 0;
};

} // namespace

std::size_t HiddenLayers::Remove(MovieClip &scene, const RenderContext &context)
{
    DisplayList &list = *scene.GetDisplayList();
    if (list.GetCount() == 0 || !list[0]->GetTypeList().TypeOf(drawntypes::kCamera))
        return 0;
    const auto *camera = static_cast<GLESBaseCamera *>(list[0]);
    float projection[16];
    camera->GetRenderProjectionMatrix(projection);
    // What the camera can draw on: its viewport, within the surface.
    const Rect viewport = camera->GetGLViewport(context);
    const float left = float(std::max(viewport.x, 0));
    const float bottom = float(std::max(viewport.y, 0));
    const float right = float(std::min<int64_t>(int64_t(viewport.x) + viewport.width, context.GetWidth()));
    const float top = float(std::min<int64_t>(int64_t(viewport.y) + viewport.height, context.GetHeight()));
    if (viewport.width <= 0 || viewport.height <= 0 || left >= right || bottom >= top)
        return 0;
    // That area in the camera's device coordinates.
    const auto device = [](float at, int32_t origin, int32_t extent) { return (at - float(origin)) / float(extent) * 2.0f - 1.0f; };
    CoverPass pass(projection, device(left, viewport.x, viewport.width), device(bottom, viewport.y, viewport.height),
              device(right, viewport.x, viewport.width), device(top, viewport.y, viewport.height));
    pass.Hide(list, 1, 0);
    return pass.Removed();
}

} // namespace tavra
