#pragma once
// Stacks the entries of a sequential generator one below the other, each as
// tall as the generator says, keeps only those that meet the viewport realised,
// scrolls vertically with momentum and springy ends, moves the focus with the up
// and down keys and brings a selected item into view. It writes only y.
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/ScrollingListLayout.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class IItemHost;
class ISequentialItemGenerator;

class TAVRA_API SequentialLayout : public ScrollingListLayout<ISequentialListLayout> {
public:
    SequentialLayout() = default;
    ~SequentialLayout() override = default;

    // ---- ILayout ----
    bool Update() override;
    void UpdateChildren(UpdateContext &context) override;
    void SetAllowScrollToEnd(bool allow) override;
    void ApplyScrollDelta(const Vector3F &delta) override;
    bool SupportsAbsoluteScrolling() override { return false; }
    void SetScrollOffset(const Vector3F &offset) override;
    void ApplyMomentum(const Vector3F &velocity) override;
    void ClearMomentum() override;
    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    void NotifyChildHasFocus(SceneGraphObject *child) override;
    bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key) override;
    using ISequentialListLayout::JumpToIndex;
    void JumpToIndex(int index, int alignment, int options) override;
    void JumpToFirstVisible() override {}

    // ---- ISequentialListLayout ----
    void Initialize(ISequentialItemGenerator *generator, IItemHost *host) override;
    void Finalize() override;
    int GetRealizedIndexAtPoint(float x, float y) override;
    lodrin::SwigScriptObject CreateScriptObject() override;

    // ---- settings ----
    Vector3F GetHeaderSize() const noexcept { return m_headerSize; }
    void SetHeaderSize(const Vector3F &size);

    float GetHeadOffset() const noexcept { return m_headOffset; }
    float GetRealizedExtent() const noexcept { return m_realizedExtent; }
    bool IsElasticReturnRunning() const noexcept { return m_motion.IsReturningY(); }

    static void *s_pvSwigType;

private:
    bool GeneratorReady() const;
    float Height(int realizedIndex);
    void ResolveSizes(const Vector3F &viewport);
    bool ExtendTail();
    bool ExtendHead();
    float EndLimit(const Vector3F &viewport, int lastIndex);
    void StartElasticReturn(float target);
    void StopGlideToSelection();
    bool FocusRealizedIndex(int realizedIndex);
    bool FocusForward(int realizedIndex);
    bool FocusBackward(int realizedIndex);
    void OnSizesChanged(int, int);
    void OnRebuild(int, int);
    void OnMoved(int, int, int);
    void OnReset();
    void Subscribe();
    void Unsubscribe();

    ISequentialItemGenerator *m_generator = nullptr;
    bool m_sizesChanged = false;
    Vector3F m_headerSize;
    Vector3F m_resolvedItemSize;
    Vector3F m_resolvedHeaderSize;
    float m_headOffset = 0.0f;
    float m_realizedExtent = 0.0f;
    // The running return on y brings a newly focused item into view.
    bool m_glideToSelection = false;
};

} // namespace tavra
