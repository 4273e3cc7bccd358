// List items: selection changes fire one event each, copies keep the selection
// and clones of the handlers, and an item's script handle does not own it.
#include "tavra/include/ComponentListItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavra::ComponentListItem;
using tavra::IListItem;

// Handlers get the log they were connected with and the item that fired, so order and sender can
// both be checked.
struct Log {
    std::vector<std::pair<std::string, IListItem *>> events;
    static void Selected(Log *log, IListItem *item) { log->events.push_back({"selected", item}); }
    static void Deselected(Log *log, IListItem *item) { log->events.push_back({"deselected", item}); }
};

TEST(ComponentListItemTest, OnlyRealChangesFireAndEachFiresOnce)
{
    ComponentListItem item;
    Log log;
    item.OnSelected.Connect(&log, &Log::Selected);
    item.OnDeselected.Connect(&log, &Log::Deselected);
    // The events column is a running total, not a count per step: the second true leaves it at 1
    // and the next false raises it to 2. The first false on a fresh item must add nothing.
    const struct {
        bool set;
        size_t events;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
    for (const auto &step : steps) {
        item.SetSelected(step.set);
        EXPECT_EQ(item.GetSelected(), step.set);
        EXPECT_EQ(log.events.size(), step.events);
    }
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0], std::make_pair(std::string("selected"), static_cast<IListItem *>(&item)));
    EXPECT_EQ(log.events[1].first, "deselected");
    EXPECT_EQ(item.GetNode(), &item);
}

TEST(ComponentListItemTest, ACopyIsSelectedLikeItsSourceAndCarriesItsHandlers)
{
    ComponentListItem source;
    Log log;
    source.OnDeselected.Connect(&log, &Log::Deselected);
    source.SetSelected(true);
    ComponentListItem copy(source);
    EXPECT_TRUE(copy.GetSelected());
    copy.SetSelected(false);
    // Selecting the source leaves no entry, as just its OnDeselected is connected, so the single
    // event comes from the copy.
    ASSERT_EQ(log.events.size(), 1u);
    // The cloned handler reports the copy as sender, though it writes to the same log.
    EXPECT_EQ(log.events[0].second, static_cast<IListItem *>(&copy));
    EXPECT_TRUE(source.GetSelected());
}

TEST(ComponentListItemTest, TheScriptHandleDoesNotOwnTheItem)
{
    // The using declaration makes CreateScriptObject callable from the test.
    struct Exposed : ComponentListItem {
        using ComponentListItem::CreateScriptObject;
    } item;
    const lodrin::SwigScriptObject handle = item.CreateScriptObject();
    // A void pointer carries no type, so the address must be that of the ComponentListItem part,
    // matching the type tag checked below.
    EXPECT_EQ(handle.object, static_cast<void *>(static_cast<ComponentListItem *>(&item)));
    EXPECT_EQ(handle.owned, 0);
    EXPECT_EQ(handle.type, ComponentListItem::s_pvSwigType);
}

} // namespace
