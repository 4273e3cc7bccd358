#pragma once
// Stacks the entries of a sequential generator one below the other, each as
// tall as the generator says, keeps only those that meet the viewport realised,
// scrolls vertically with momentum and springy ends, moves the focus with the up
// and down keys and brings a selected item into view. It writes only y.
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/ScrollMotion.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

class IItemHost;
class ISequentialItemGenerator;

class TAVRA_API SequentialLayout : public ISequentialListLayout {
public:
    SequentialLayout() = default;
    ~SequentialLayout() override = default;

    // ---- ILayout ----
    bool Update() override;
    void UpdateChildren(UpdateContext &context) override;
    bool GetAllowScrollToEnd() override { return m_allowScrollToEnd; }
    void SetAllowScrollToEnd(bool allow) override;
    void ResetScrolling() override;
    bool SupportsRelativeScrolling() override { return true; }
    void ApplyScrollDelta(const Vector3F &delta) override;
    bool SupportsAbsoluteScrolling() override { return false; }
    Vector3F GetScrollOffset() override { return m_scrollOffset; }
    void SetScrollOffset(const Vector3F &offset) override;
    bool SupportsMomentum() override { return true; }
    void ApplyMomentum(const Vector3F &velocity) override;
    Vector3F GetMomentum() override { return m_motion.GetMomentum(); }
    void ClearMomentum() override;
    void EnableMomentum() override;
    void DisableMomentum() override;
    bool IsScrolling() override;
    bool AcceptsFocus() override;
    bool AcceptFocus(FocusMovedDirection::Value direction) override;
    void NotifyChildHasFocus(SceneGraphObject *child) override;
    bool ProcessKeyPreFocus(KeyboardEvent::Value event, Key &key) override;
    using ISequentialListLayout::JumpToIndex;
    void JumpToIndex(int index, int alignment, int options) override;
    void JumpToFirstVisible() override {}
    bool GetDisableVirtualization() override { return m_disableVirtualization; }
    void SetDisableVirtualization(bool disable) override;

    // ---- ISequentialListLayout ----
    bool IsInitialized() override { return m_initialized; }
    void Initialize(ISequentialItemGenerator *generator, IItemHost *host) override;
    void Finalize() override;
    int GetRealizedIndexAtPoint(float x, float y) override;
    lodrin::SwigScriptObject CreateScriptObject() override;

    // ---- settings ----
    Vector3F GetItemSize() const noexcept { return m_itemSize; }
    void SetItemSize(const Vector3F &size);
    Vector3F GetHeaderSize() const noexcept { return m_headerSize; }
    void SetHeaderSize(const Vector3F &size);
    virtual bool GetBringSelectedIntoView() { return m_bringSelectedIntoView; }
    virtual void SetBringSelectedIntoView(bool bring) { m_bringSelectedIntoView = bring; }
    virtual bool GetDisableScrollClamping() { return m_disableScrollClamping; }
    virtual void SetDisableScrollClamping(bool disable);
    virtual float GetDragValue() { return m_motion.GetDragValue(); }
    virtual void SetDragValue(float value) { m_motion.SetDragValue(value); }
    virtual float GetElasticity() { return m_motion.GetElasticity(); }
    virtual void SetElasticity(float value) { m_motion.SetElasticity(value); }
    virtual float GetMaxElasticity() { return m_motion.GetMaxElasticity(); }
    virtual void SetMaxElasticity(float value) { m_motion.SetMaxElasticity(value); }
    virtual float GetDampenFactor() { return m_motion.GetDampenFactor(); }
    virtual void SetDampenFactor(float value) { m_motion.SetDampenFactor(value); }
    virtual float GetDampenDistance() { return m_motion.GetDampenDistance(); }
    virtual void SetDampenDistance(float value) { m_motion.SetDampenDistance(value); }
    virtual void Invalidate();
    virtual bool IsLayoutDirty() { return m_dirty; }
    virtual void GetRealizedViewport(Vector3F &origin, Vector3F &viewport);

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

    bool m_initialized = false;
    ISequentialItemGenerator *m_generator = nullptr;
    IItemHost *m_host = nullptr;
    bool m_sizesChanged = false;
    Vector3F m_itemSize;
    Vector3F m_headerSize;
    Vector3F m_resolvedItemSize;
    Vector3F m_resolvedHeaderSize;
    Vector3F m_lastViewport;
    bool m_dirty = true;
    float m_headOffset = 0.0f;
    float m_realizedExtent = 0.0f;
    Vector3F m_scrollOffset;
    bool m_allowScrollToEnd = false;
    ScrollMotion m_motion;
    bool m_bringSelectedIntoView = true;
    bool m_disableScrollClamping = false;
    // The running return on y brings a newly focused item into view.
    bool m_glideToSelection = false;
    bool m_disableVirtualization = false;
};

} // namespace tavra
