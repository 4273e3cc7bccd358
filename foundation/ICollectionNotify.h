#pragma once
// What an observable collection tells the views that follow it. Every event
// fires after the change; positions are those after the change for ItemsAdded
// and before it for ItemsRemoved; one event describes one contiguous range.
// It lives in the foundation so that the shell's collections and the engine's
// share one base; default visibility gives both one type identity.
#include "foundation/Event.h"

class __attribute__((visibility("default"))) ICollectionNotify {
public:
    ICollectionNotify() = default;
    ICollectionNotify(const ICollectionNotify &) = delete;
    ICollectionNotify &operator=(const ICollectionNotify &) = delete;
    virtual ~ICollectionNotify() = default;

    virtual int GetCount() = 0;

    lodrin::detail::ILuaEvent &GetItemsAdded() noexcept { return ItemsAdded; }
    lodrin::detail::ILuaEvent &GetItemsRemoved() noexcept { return ItemsRemoved; }
    lodrin::detail::ILuaEvent &GetItemsReplaced() noexcept { return ItemsReplaced; }
    lodrin::detail::ILuaEvent &GetItemsMoved() noexcept { return ItemsMoved; }
    lodrin::detail::ILuaEvent &GetCollectionReset() noexcept { return CollectionReset; }

    // (start, count)
    lodrin::event<void(int, int)> ItemsAdded;
    lodrin::event<void(int, int)> ItemsRemoved;
    lodrin::event<void(int, int)> ItemsReplaced;
    // (from, to, count)
    lodrin::event<void(int, int, int)> ItemsMoved;
    lodrin::event<void()> CollectionReset;
};
