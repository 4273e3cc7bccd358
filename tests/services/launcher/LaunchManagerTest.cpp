// The six launch managers: one list per source, collections that look at the list
// as it is now, updates of the writable sources written back and read again, and
// the read-only ones refusing with their assertion.
#include "services/launcher/LaunchManagers.h"
#include "tests/services/launcher/LauncherFixture.h"
#include "tests/support/TraceCollector.h"

#include <boost/intrusive_ptr.hpp>

namespace {

using namespace Qxv::Services::Launcher;
using Bstrlib::BString;

// Notes the slot of each notification. It is connected by address while the managers outlive a
// single test, so each test disconnects its recorder before the recorder goes out of scope.
struct UpdateRecorder {
    std::vector<unsigned> slots;
    void OnUpdate(unsigned slot) { slots.push_back(slot); }
};

// Collects the debug traces during each test so that the managers' assertion can be looked for.
// The trace list and the signal are both global, hence the clearing at the start and the
// disconnecting at the end.
class LaunchManagerTest : public launchertest::LauncherFixture {
protected:
    void SetUp() override
    {
        testsupport::g_traces.clear();
        tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
    }
    void TearDown() override { tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace); }

    // Each call makes the manager read its source again and returns a counted collection, which
    // the pointer adopts without adding a reference.
    template <class Manager>
    static boost::intrusive_ptr<typename Manager::Collection> Items(Manager *manager)
    {
        return boost::intrusive_ptr<typename Manager::Collection>(manager->GetLaunchItems(), false);
    }
};

TEST_F(LaunchManagerTest, InstancesAreMadeOnceAndReadTheirSources)
{
    EXPECT_EQ(ProgramManager_Instance(), ProgramManager_Instance());
    EXPECT_EQ(CompositeManager_Instance(), CompositeManager_Instance());
    EXPECT_EQ(ProgramManager_Instance()->GetSource(), u"Software\\Qxv\\Quorv\\Program");
    EXPECT_EQ(OperatorManager_Instance()->GetSource(), u"Software\\Qxv\\Trelin\\OperatorProgramLauncher");
    EXPECT_EQ(CompositeManager_Instance()->GetSource(), u"Software\\Qxv\\Trelin\\ProgramLauncher");
    EXPECT_EQ(TrelinManager_Instance()->GetSource(), u"Trelin.xml");
    EXPECT_TRUE(ProgramManager_Instance()->CanWrite());
    EXPECT_TRUE(CompositeManager_Instance()->CanWrite());
    EXPECT_FALSE(OperatorManager_Instance()->CanWrite());
    EXPECT_FALSE(ProgramFolderManager_Instance()->CanWrite());

    SetEntry(ProgramBuilder::kKey, u"0", u"\\a.lnk", u"A");
    SetEntry(ProgramBuilder::kKey, u"1", u"\\b.lnk", u"B");
    auto first = Items(ProgramManager_Instance());
    auto second = Items(ProgramManager_Instance());
    ASSERT_EQ(first->GetCount(), 2);
    EXPECT_EQ(second->GetCount(), 2);
    // Both collections return the same address: they look into the manager's one list and hold no
    // items of their own.
    EXPECT_EQ(first->GetItem(1), second->GetItem(1));
    EXPECT_EQ(first->GetItem(1)->GetName(), u"B");
    // Past the end: an empty item of the kind.
    const ProgramItem *past = first->GetItem(2);
    ASSERT_TRUE(past);
    EXPECT_EQ(past->GetIndex(), -1);
    EXPECT_EQ(past->GetName().length(), 0);
    EXPECT_EQ(first->GetItem(-1)->GetIndex(), -1);

    auto phone = Items(PhoneManager_Instance());
    EXPECT_EQ(phone->GetCount(), 0);
}

// Update changes the stored entry and the list in memory. The test checks the list first through a
// collection it already holds, and then the registry through a fresh read.
TEST_F(LaunchManagerTest, UpdatesOfWritableSourcesAreWrittenAndReadAgain)
{
    SetEntry(CompositeBuilder::kKey, u"0", u"\\a.lnk", u"A");
    SetEntry(CompositeBuilder::kKey, u"1", u"\\b.lnk", u"B");
    CompositeManager *manager = CompositeManager_Instance();
    UpdateRecorder recorder;
    manager->OnUpdate.Connect(&recorder, &UpdateRecorder::OnUpdate);
    // The list has to be read before the updates, or there would be no items in memory for them to
    // replace.
    auto items = Items(manager);
    ASSERT_EQ(items->GetCount(), 2);

    // Exchanging the two entries: each gets the other's slot and is written there.
    CompositeItem first = *items->GetItem(0);
    CompositeItem second = *items->GetItem(1);
    first.SetIndex(1);
    second.SetIndex(0);
    EXPECT_TRUE(manager->Update(second));
    EXPECT_TRUE(manager->Update(first));
    EXPECT_EQ(recorder.slots, (std::vector<unsigned>{0, 1}));
    // The collection from before the updates shows the change without another read.
    EXPECT_EQ(items->GetItem(0)->GetName(), u"B");

    auto again = Items(manager);
    ASSERT_EQ(again->GetCount(), 2);
    EXPECT_EQ(again->GetItem(0)->GetName(), u"B");
    EXPECT_EQ(again->GetItem(0)->GetPath(), u"\\b.lnk");
    EXPECT_EQ(again->GetItem(1)->GetName(), u"A");
    EXPECT_EQ(GetString(std::u16string(CompositeBuilder::kKey) + u"\\1", u"Path"), u"\\a.lnk");

    // An index no item holds: written, the list left alone.
    CompositeItem extra;
    extra.SetIndex(5);
    extra.SetName(BString(u"Five"));
    EXPECT_TRUE(manager->Update(extra));
    EXPECT_EQ(items->GetCount(), 2);
    EXPECT_EQ(GetString(std::u16string(CompositeBuilder::kKey) + u"\\5", u"DispName"), u"Five");
    manager->OnUpdate.Disconnect(&recorder, &UpdateRecorder::OnUpdate);
    // The assertion belongs to the read-only managers; a writable one must get through its updates
    // without raising it.
    EXPECT_FALSE(testsupport::Asserted(u"!\"it should never happened.\""));
}

TEST_F(LaunchManagerTest, AFailedWriteStillTellsTheSlot)
{
    ProgramManager *manager = ProgramManager_Instance();
    UpdateRecorder recorder;
    manager->OnUpdate.Connect(&recorder, &UpdateRecorder::OnUpdate);
    ProgramItem item;
    item.SetIndex(2);
    EXPECT_FALSE(manager->Update(item)); // no source key
    // The notification comes even though nothing was written, so a listener cannot take it as a
    // sign of success; only Update's answer tells.
    EXPECT_EQ(recorder.slots, (std::vector<unsigned>{2}));
    manager->OnUpdate.Disconnect(&recorder, &UpdateRecorder::OnUpdate);
}

TEST_F(LaunchManagerTest, ReadOnlyManagersRefuseUpdatesWithTheirAssertion)
{
    SetEntry(OperatorBuilder::kKey, u"0", u"\\Windows\\x.lnk", u"Operator");
    UpdateRecorder recorder;
    // Generic over manager and item, because each kind has its own types. The item is taken by
    // value and can be changed freely.
    auto check = [&](auto *manager, auto item) {
        manager->OnUpdate.Connect(&recorder, &UpdateRecorder::OnUpdate);
        auto items = Items(manager);
        const int before = items->GetCount();
        item.SetIndex(0);
        item.SetName(BString(u"Changed"));
        // Cleared just before the update, so that an assertion raised by the manager checked
        // before cannot satisfy this one.
        testsupport::g_traces.clear();
        EXPECT_FALSE(manager->Update(item));
        EXPECT_TRUE(testsupport::Asserted(u"!\"it should never happened.\""));
        EXPECT_EQ(items->GetCount(), before);
        // The phone list is empty, and item 0 of an empty list is only the blank stand-by item,
        // which would prove nothing.
        if (before > 0) {
            EXPECT_NE(items->GetItem(0)->GetName(), u"Changed");
        }
        manager->OnUpdate.Disconnect(&recorder, &UpdateRecorder::OnUpdate);
    };
    check(OperatorManager_Instance(), OperatorItem());
    check(ProgramFolderManager_Instance(), ProgramFolderItem());
    check(TrelinManager_Instance(), TrelinItem());
    check(PhoneManager_Instance(), PhoneItem());
    // One notification for each of the four managers: a refused update still tells its slot.
    EXPECT_EQ(recorder.slots, (std::vector<unsigned>{0, 0, 0, 0}));
    EXPECT_EQ(GetString(std::u16string(OperatorBuilder::kKey) + u"\\0", u"DispName"), u"Operator");
}

TEST_F(LaunchManagerTest, ItemsKeptFromAnEarlierReadOutliveTheNextOne)
{
    SetEntry(CompositeBuilder::kKey, u"0", u"\\a.lnk", u"A");
    CompositeManager *manager = CompositeManager_Instance();
    auto items = Items(manager);
    // Holding the list keeps the items of this read alive. The next read must put a new list in
    // its place and leave this one untouched, otherwise the record pointer below would dangle or
    // change its name.
    const CompositeManager::List kept = manager->GetList();
    const CompositeItem *record = &kept->at(0);
    SetEntry(CompositeBuilder::kKey, u"0", u"\\z.lnk", u"Z");
    auto again = Items(manager);
    // The record is the old read's; the collections show the new one.
    EXPECT_EQ(record->GetName(), u"A");
    EXPECT_EQ(items->GetItem(0)->GetName(), u"Z");
    EXPECT_EQ(again->GetItem(0)->GetName(), u"Z");
}

} // namespace

namespace {

// Every read tells each collection handed out before (and still held) that its
// contents were replaced; a collection let go is told nothing.
TEST_F(LaunchManagerTest, EachReadResetsEveryCollectionStillHeld)
{
    SetEntry(ProgramBuilder::kKey, u"0", u"\\a.lnk", u"A");
    ProgramManager *manager = ProgramManager_Instance();
    // Three separate counters, since the number of resets depends on when a collection was handed
    // out.
    struct Counter {
        int resets = 0;
        void OnReset() { ++resets; }
    } first, second, dropped;
    auto a = Items(manager);
    a->CollectionReset.Connect(&first, &Counter::OnReset);
    auto b = Items(manager);
    b->CollectionReset.Connect(&second, &Counter::OnReset);
    {
        // The scope ends the only reference to this collection before the next read takes place.
        auto gone = Items(manager);
        gone->CollectionReset.Connect(&dropped, &Counter::OnReset);
    }
    SetEntry(ProgramBuilder::kKey, u"1", u"\\b.lnk", u"B");
    auto c = Items(manager);
    // The first collection was connected before the reads for b, gone and c, which makes three
    // resets; the second before those for gone and c, which makes two. The dropped one was
    // released before c was read and counts none.
    EXPECT_EQ(first.resets, 3);
    EXPECT_EQ(second.resets, 2);
    EXPECT_EQ(dropped.resets, 0);
    EXPECT_EQ(a->GetCount(), 2);
    a->CollectionReset.Disconnect(&first, &Counter::OnReset);
    b->CollectionReset.Disconnect(&second, &Counter::OnReset);
}

} // namespace
