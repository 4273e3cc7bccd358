#pragma once
// A tile layout whose items need not sit on the grid: the grid still decides
// what is realised, how far the content scrolls and how the selection moves, but
// script handlers can say where each item stands, how opaque, large and turned
// it is, given where the grid would put it; items can glide to new values.
#include "foundation/Event.h"
#include "foundation/OutParam.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/ListEvents.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class TAVRA_API PathLayout : public TileLayout {
public:
    // (origin, region, handled)
    using ViewportEvent = lodrin::event<void(out_param<Vector3F>, out_param<Vector3F>, out_param<bool>)>;
    // (index, position, point, result, handled)
    using VectorPathEvent = lodrin::event<void(int, Vector3F *, Vector3F *, out_param<Vector3F>, out_param<bool>)>;
    using FloatPathEvent = lodrin::event<void(int, Vector3F *, Vector3F *, out_param<float>, out_param<bool>)>;
    // (index, node, position, point)
    using ArrangedEvent = lodrin::event<void(int, Node *, Vector3F *, Vector3F *)>;

    PathLayout() = default;
    ~PathLayout() override;

    lodrin::SwigScriptObject CreateScriptObject() override;
    void PositionItem(int index, Node *node, const Vector3F &viewport, const Vector3F &offset, const Vector3F &tile,
                      int rows, int columns, const Vector3F &position, bool immediate) override;
    void RealizeVisibleItems(int first, int count, const Vector3F &viewport, const Vector3F &offset,
                             const Vector3F &tile, int rows, int columns) override;
    void GetRealizedViewport(Vector3F &origin, Vector3F &region) override;

    virtual Vector3F GetPositionAtPoint(int index, const Vector3F &position, const Vector3F &point);
    virtual float GetOpacityAtPoint(int index, const Vector3F &position, const Vector3F &point);
    virtual Vector3F GetScaleAtPoint(int index, const Vector3F &position, const Vector3F &point);
    virtual Vector3F GetRotationAtPoint(int index, const Vector3F &position, const Vector3F &point);
    virtual void NotifyPathChanged();

    ViewportEvent ExtendGetRealizedViewport;
    VectorPathEvent ExtendGetPositionAtPoint;
    FloatPathEvent ExtendGetOpacityAtPoint;
    VectorPathEvent ExtendGetScaleAtPoint;
    VectorPathEvent ExtendGetRotationAtPoint;
    ArrangedEvent OnItemArranged;

    bool UsePositionPath = false;
    bool UseOpacityPath = false;
    bool UseScalePath = false;
    bool UseRotationPath = false;
    bool SmoothPosition = false;
    bool SmoothOpacity = false;
    bool SmoothScale = false;
    bool SmoothRotation = false;
    float PositionSmoothFactor = 12.0f;
    float OpacitySmoothFactor = 12.0f;
    float ScaleSmoothFactor = 12.0f;
    float RotationSmoothFactor = 12.0f;

    static void *s_pvSwigType;

private:
    Vector3F FirePath(VectorPathEvent &event, int index, const Vector3F &position, const Vector3F &point,
                      const Vector3F &fallback);
    // Moves the property 1/factor of the way; true while still gliding.
    bool Glide(Node *node, int which, const Vector3F &target, float factor);
};

} // namespace tavra
