#pragma once
// The owner of one source's launch items: reads the source on request, hands the
// list out as a collection and, for the sources scripts may change, writes a
// changed item back and tells which slot changed.
//
// The list is held through a shared pointer: whoever keeps items of an earlier
// read (a record handed to a script) keeps that list alive, and the next read
// starts from a copy instead of changing items under them. Every read fires
// CollectionReset on each collection handed out earlier and still alive.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "services/launcher/LICollection.h"
#include "tavra/include/Debug.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <type_traits>
#include <vector>

namespace Qxv::Services::Launcher {

template <class Item, class Builder>
class LaunchManager {
public:
    using List = std::shared_ptr<std::vector<Item>>;
    using Collection = LICollection<Item>;

    // source: the key or document the builder reads (empty for sources without
    // one); writable: Update writes to the same place.
    LaunchManager(Bstrlib::BString source, bool writable)
        : m_list(std::make_shared<LaunchList<Item>>()), m_source(std::move(source)), m_writable(writable)
    {
    }
    LaunchManager(const LaunchManager &) = delete;
    LaunchManager &operator=(const LaunchManager &) = delete;

    // Reads the source and returns a new collection with one reference for the caller.
    Collection *GetLaunchItems()
    {
        List &items = m_list->items;
        if (items.use_count() > 1) {
            auto copy = std::make_shared<std::vector<Item>>(*items);
            items = std::move(copy);
        }
        Read(*items);
        auto *collection = new Collection(m_list);
        intrusive_ptr_add_ref(collection);
        ResetViews();
        return collection;
    }

    // The list as it is now (shared with whoever keeps it).
    const List &GetList() const noexcept { return m_list->items; }

    // Writes the item to the slot of its index; fires OnUpdate with that index.
    bool Update(const Item &item)
    {
        bool written = false;
        if constexpr (kCanWrite) {
            if (m_writable) {
                for (Item &listed : *m_list->items) {
                    if (listed.GetIndex() == item.GetIndex()) {
                        listed.SetName(item.GetName());
                        listed.SetIndex(item.GetIndex());
                        listed.SetPath(item.GetPath());
                        listed.SetIconPath(item.GetIconPath());
                        break;
                    }
                }
                written = Builder::Write(m_source, item);
            }
        }
        if (!written && !CanWrite())
            tavra::Debug::AssertFailure(u"!\"it should never happened.\"", u"" __FILE__, __LINE__);
        OnUpdate.invoke(static_cast<unsigned int>(item.GetIndex()));
        return written;
    }

    bool CanWrite() const noexcept { return kCanWrite && m_writable; }
    const Bstrlib::BString &GetSource() const noexcept { return m_source; }

    lodrin::event<void(unsigned int)> OnUpdate;

private:
    template <class B, class = void>
    struct HasWrite : std::false_type {};
    template <class B>
    struct HasWrite<B, std::void_t<decltype(B::Write(std::declval<const Bstrlib::BString &>(), std::declval<const Item &>()))>>
        : std::true_type {};
    template <class B, class = void>
    struct ReadsSource : std::false_type {};
    template <class B>
    struct ReadsSource<B, std::void_t<decltype(B::Read(std::declval<const Bstrlib::BString &>(),
                                                          std::declval<std::vector<Item> &>()))>> : std::true_type {};
    static constexpr bool kCanWrite = HasWrite<Builder>::value;

    // A handler may let go of a view (or take a new one) while they are told.
    void ResetViews()
    {
        std::vector<boost::intrusive_ptr<Collection>> views;
        views.reserve(m_list->views.size());
        for (Collection *view : m_list->views)
            views.emplace_back(view);
        for (const auto &view : views)
            view->CollectionReset.invoke();
    }

    void Read(std::vector<Item> &items)
    {
        if constexpr (ReadsSource<Builder>::value)
            Builder::Read(m_source, items);
        else
            Builder::Read(items);
    }

    std::shared_ptr<LaunchList<Item>> m_list;
    Bstrlib::BString m_source;
    bool m_writable;
};

} // namespace Qxv::Services::Launcher
