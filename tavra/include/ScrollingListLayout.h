#pragma once
// What the sequential and the tile layout keep and do alike, over the list
// interface each serves: the host they ask for updates, the item size, the
// scroll offset and its motion with its tuning, and the switches scripts set.
// Each switch lays out afresh on the next update.
#include "tavra/include/IItemHost.h"
#include "tavra/include/ListAssert.h"
#include "tavra/include/ScrollMotion.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace tavra {

template <class Interface>
class TAVRA_API ScrollingListLayout : public Interface {
public:
    bool GetAllowScrollToEnd() override { return m_allowScrollToEnd; }
    void ResetScrolling() override
    {
        m_scrollOffset = Vector3F();
        Invalidate();
    }
    bool SupportsRelativeScrolling() override { return true; }
    Vector3F GetScrollOffset() override { return m_scrollOffset; }
    bool SupportsMomentum() override { return true; }
    Vector3F GetMomentum() override { return m_motion.GetMomentum(); }
    void EnableMomentum() override
    {
        m_motion.SetEnabled(true);
        this->ClearMomentum();
        Invalidate();
    }
    void DisableMomentum() override
    {
        m_motion.SetEnabled(false);
        this->ClearMomentum();
    }
    bool IsScrolling() override { return m_motion.IsScrolling(); }
    bool GetDisableVirtualization() override { return m_disableVirtualization; }
    void SetDisableVirtualization(bool disable) override
    {
        m_disableVirtualization = disable;
        Invalidate();
    }
    bool IsInitialized() override { return m_initialized; }

    Vector3F GetItemSize() const noexcept { return m_itemSize; }
    void SetItemSize(const Vector3F &size)
    {
        m_itemSize = size;
        Invalidate();
    }
    virtual bool GetBringSelectedIntoView() { return m_bringSelectedIntoView; }
    virtual void SetBringSelectedIntoView(bool bring) { m_bringSelectedIntoView = bring; }
    virtual bool GetDisableScrollClamping() { return m_disableScrollClamping; }
    virtual void SetDisableScrollClamping(bool disable)
    {
        m_disableScrollClamping = disable;
        Invalidate();
    }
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
    virtual void Invalidate()
    {
        m_dirty = true;
        if (m_host)
            m_host->RequestUpdate();
    }
    virtual bool IsLayoutDirty() { return m_dirty; }
    // The part of the viewport to realise items for; all of it here.
    virtual void GetRealizedViewport(Vector3F &, Vector3F &) {}

protected:
    // The first step of Initialize: a layout initialised twice is finalised
    // first, and the host is taken.
    void BeginInitialize(const void *generator, IItemHost *host)
    {
        TAVRA_ASSERT_AS(!m_initialized, "!m_Initialized");
        if (m_initialized)
            this->Finalize();
        TAVRA_ASSERT_AS(generator != nullptr, "pGenerator != NULL");
        TAVRA_ASSERT_AS(host != nullptr, "pHost != NULL");
        m_host = host;
    }

    bool m_initialized = false;
    IItemHost *m_host = nullptr;
    Vector3F m_itemSize;
    Vector3F m_lastViewport;
    Vector3F m_scrollOffset;
    bool m_allowScrollToEnd = false;
    bool m_dirty = true;
    ScrollMotion m_motion;
    bool m_bringSelectedIntoView = true;
    bool m_disableScrollClamping = false;
    bool m_disableVirtualization = false;
};

} // namespace tavra
