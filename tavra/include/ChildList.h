#pragma once
// The child list over a sequence of T pointers that the owning asset keeps (and
// deletes): `Asset` for behaviours, `Node` for nodes. A child handed in is one
// that passed the list's type test, so it is a T.
#include "tavra/include/Asset.h"
#include "tavra/include/AssetList.h"
#include "tavra/include/Debug.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace tavra {

template <class T>
class ChildList final : public AssetList {
public:
    using Sequence = std::vector<T *>;

    explicit ChildList(Sequence &children) noexcept : m_children(&children) {}

    static std::shared_ptr<AssetList> Make(void *sequence) { return std::make_shared<ChildList>(*static_cast<Sequence *>(sequence)); }
    static bool IsEmpty(const void *sequence) { return static_cast<const Sequence *>(sequence)->empty(); }

    bool Add(Asset *child) override
    {
        if (m_Updating) {
            Deferred().pending.push_back({Cast(child), nullptr, false});
            return true;
        }
        m_children->push_back(Cast(child));
        return true;
    }

    bool InsertBefore(Asset *ref, Asset *child) override
    {
        if (m_Updating) {
            Deferred().pending.push_back({Cast(child), Cast(ref), true});
            return true;
        }
        return InsertNow(Cast(ref), Cast(child), true);
    }

    bool InsertAfter(Asset *ref, Asset *child) override
    {
        if (m_Updating) {
            Deferred().pending.push_back({Cast(child), Cast(ref), false});
            return true;
        }
        return InsertNow(Cast(ref), Cast(child), false);
    }

    bool Remove(Asset *child) override
    {
        if (m_Updating) {
            Deferred().removals.insert(Cast(child));
            return false;
        }
        return RemoveNow(Cast(child));
    }

    bool AttachAll(ObjectContext context) override
    {
        TAVRA_ASSERT(m_Updating == false);
        // By index: a child's attach may add siblings to this list.
        for (size_t i = 0; i < m_children->size(); ++i) {
            if (!static_cast<Asset *>((*m_children)[i])->OnAttached(context))
                return false;
        }
        return true;
    }

    bool DetachAll() override
    {
        TAVRA_ASSERT(m_Updating == false);
        for (size_t i = 0; i < m_children->size(); ++i) {
            if (!static_cast<Asset *>((*m_children)[i])->OnDetached())
                return false;
        }
        return true;
    }

    void Update(UpdateContext &context) override
    {
        TAVRA_ASSERT(m_Updating == false);
        m_Updating = true;
        const size_t count = m_children->size();
        // Reordering a node's children changes the sequence during the pass; the
        // walk goes on by index and never reads past the end.
        for (size_t i = 0; i < count && i < m_children->size(); ++i) {
            T *child = (*m_children)[i];
            if (!m_deferred || m_deferred->removals.find(child) == m_deferred->removals.end())
                static_cast<Asset *>(child)->Update(context);
        }
        m_Updating = false;
        if (!m_deferred)
            return;

        // Taken out first: a replayed detach may change this list again.
        const std::unique_ptr<Changes> changes = std::move(m_deferred);
        std::vector<Pending> &pending = changes->pending;
        std::set<T *> &removals = changes->removals;

        for (const Pending &op : pending) {
            if (!op.ref)
                m_children->push_back(op.child);
            else
                InsertNow(op.ref, op.child, op.before);
        }
        // The child leaves the tree as a plain Detach would have taken it out: it
        // hears OnDetached and is no longer owned by this list's asset.
        for (T *child : removals) {
            if (RemoveNow(child))
                static_cast<Asset *>(child)->OnDetached();
        }
    }

    bool FindFirst(Bstrlib::BString name, Asset **out) override
    {
        for (size_t i = 0; i < m_children->size(); ++i) {
            if (static_cast<Asset *>((*m_children)[i])->FindFirst(name, out))
                return true;
        }
        return false;
    }

    bool IsUpdating() const override { return m_Updating; }

    bool CanRemake(Remake &out) const override
    {
        if (m_Updating || m_deferred)
            return false;
        out = {m_children, &Make, &IsEmpty};
        return true;
    }

    bool Contains(const Asset *child) const override
    {
        for (T *c : *m_children) {
            if (static_cast<const Asset *>(c) == child)
                return true;
        }
        return false;
    }

private:
    struct Pending {
        T *child;
        T *ref;  // null for a plain add
        bool before;
    };

    // Changes asked for while the list updates, applied when its pass ends.
    struct Changes {
        std::vector<Pending> pending;
        std::set<T *> removals;
    };

    static T *Cast(Asset *asset) noexcept { return static_cast<T *>(asset); }

    Changes &Deferred()
    {
        if (!m_deferred)
            m_deferred = std::make_unique<Changes>();
        return *m_deferred;
    }

    bool InsertNow(T *ref, T *child, bool before)
    {
        auto it = std::find(m_children->begin(), m_children->end(), ref);
        if (it == m_children->end())
            return false;
        if (!before)
            ++it;
        m_children->insert(it, child);
        return true;
    }

    bool RemoveNow(T *child)
    {
        auto it = std::find(m_children->begin(), m_children->end(), child);
        if (it == m_children->end())
            return false;
        m_children->erase(it);
        return true;
    }

    bool m_Updating = false;
    Sequence *m_children;
    // Rare: made by the first change during a pass.
    std::unique_ptr<Changes> m_deferred;
};

template <class T, std::size_t N>
void Asset::RegisterChildList(const char16_t (&typeName)[N], std::vector<T *> &children)
{
    const std::u16string_view name(typeName, N - 1);
    if (!m_lists.AddSequence(name, &children, &ChildList<T>::Make, &ChildList<T>::IsEmpty))
        m_lists.GetList(Bstrlib::BString(name)) = std::make_shared<ChildList<T>>(children);
}

} // namespace tavra
