// The library generators over the device-status records: a list view shows the
// stored records, and handlers and GetData reach those very records.
#include <gtest/gtest.h>

#include "listsources/SimpleCollection.h"
#include "services/machine_status/RingToneCollection.h"
#include "services/machine_status/SettingsItemManager.h"
#include "tavra/include/LibraryGenerator.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/tavra/lists/ListFixtures.h"

using Trelin::Services::Ringtones::RingTone;
using Trelin::Services::Ringtones::RingToneCollection;
using namespace Trelin::Services::CommunicationsSettings;

namespace {

// Keeps the addresses the generator passes, not copies, so a test can tell the stored record
// itself from an equal one elsewhere.
struct Created {
    std::vector<const RingTone *> records;
    void Run(const RingTone *record, tavra::IListItem *) { records.push_back(record); }
};

// A template because each LibraryGenerator instance is a type of its own. The tests call it before
// they count or realize items. They declare the host ahead of the generator, so the host is
// destroyed after it.
template <class Generator>
void Start(Generator &generator, liststest::FakeHost &host)
{
    generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
}

TEST(GeneratorInstanceTest, RingtoneItemsCarryTheStoredRecords)
{
    // The test shares the vector with the collection, so it can compare element addresses below.
    // Nothing may grow the vector while those addresses are in use, as that could move its
    // records.
    auto ringtones = std::make_shared<std::vector<RingTone>>(
        std::vector<RingTone>{{u"Chime", u"\\Windows\\Rings\\Chime.wav"}, {u"Pulse", u"\\Windows\\Rings\\Pulse.wav"}});
    boost::intrusive_ptr<RingToneCollection> collection(new RingToneCollection(ringtones));
    liststest::FakeHost host;
    {
        // No movie and no library: an item without a component, made all the same.
        tavra::LibraryGenerator<RingTone> generator(collection.get(), nullptr, Bstrlib::BString(), -1);
        EXPECT_FALSE(generator.HasItemComponent());
        // One reference is the test's own pointer and the second is held by the generator.
        EXPECT_EQ(collection->GetRefCount(), 2);
        Start(generator, host);
        Created created;
        // Connected before RealizeItems, since items made earlier would not be in the recorded
        // list.
        generator.ItemCreated.Connect(&created, &Created::Run);
        ASSERT_EQ(generator.GetCount(), 2);
        generator.RealizeItems(0, 2);
        EXPECT_EQ(host.HostedCount(), 2u);
        ASSERT_EQ(created.records.size(), 2u);
        EXPECT_EQ(created.records[0], &(*ringtones)[0]);
        EXPECT_EQ(generator.GetData(1), &(*ringtones)[1]);
        EXPECT_EQ(generator.GetData(1)->DisplayName, u"Pulse");
        // Finalize takes both hosted items back out, from 2 to 0, while the host is still alive.
        generator.Finalize();
        EXPECT_EQ(host.HostedCount(), 0u);
    }
    // The inner block has ended and destroyed the generator, so its reference is gone and only the
    // test's remains.
    EXPECT_EQ(collection->GetRefCount(), 1);
}

TEST(GeneratorInstanceTest, SettingsItemsFollowTheirCollection)
{
    ContentDeviceRoot root;
    TestUiDispatcher ui;
    SettingsItemManager manager;
    auto items = manager.GetAllSettingsItems();
    liststest::FakeHost host;
    tavra::LibraryGenerator<SettingsItem> generator(nullptr, nullptr, Bstrlib::BString(), 0);
    Start(generator, host);
    // Without a collection an initialized generator counts zero items, and a collection may be
    // given to it afterwards.
    EXPECT_EQ(generator.GetCount(), 0);
    generator.SetCollection(items.get());
    ASSERT_EQ(generator.GetCount(), 5);
    generator.RealizeItems(0, 5);
    EXPECT_EQ(generator.GetData(2)->Type, SettingType::Bluetooth);
    EXPECT_EQ(generator.GetCollection().get(), items.get());
    // Taking the collection away also removes the five items already realized, before Finalize is
    // called.
    generator.SetCollection(nullptr);
    EXPECT_EQ(generator.GetCount(), 0);
    EXPECT_EQ(host.HostedCount(), 0u);
    generator.Finalize();
}

TEST(SimpleCollectionTest, RecordsStayWhereTheyWereAdded)
{
    boost::intrusive_ptr<Trelin::SimpleCollection<RingTone>> collection(new Trelin::SimpleCollection<RingTone>);
    EXPECT_EQ(collection->GetCount(), 0);
    EXPECT_EQ(collection->GetItem(0), nullptr);
    RingTone first{u"One", u"\\a.wav"};
    collection->AddItem(first);
    // The address is taken before a thousand more records are added, so the comparison below would
    // show a record that had moved. Changing the argument on the next line shows that the
    // collection holds its own copy.
    const RingTone *held = collection->GetItem(0);
    first.DisplayName = u"changed";
    for (int i = 0; i < 1000; ++i)
        collection->AddItem(RingTone{u"More", u"\\b.wav"});
    // A copy of the argument, still at its place after the storage grew.
    EXPECT_EQ(collection->GetItem(0), held);
    EXPECT_EQ(held->DisplayName, u"One");
    // One record plus the 1000 from the loop makes 1001, so the last valid index is 1000. Index
    // 1001 is the first past the end and, like -1, answers null.
    EXPECT_EQ(collection->GetCount(), 1001);
    EXPECT_EQ(collection->GetItem(1001), nullptr);
    EXPECT_EQ(collection->GetItem(-1), nullptr);
}

TEST(SimpleCollectionTest, AddingFiresNothingAndAGeneratorSeesItOnlyWhenSetAgain)
{
    boost::intrusive_ptr<Trelin::SimpleCollection<RingTone>> collection(new Trelin::SimpleCollection<RingTone>);
    int added = 0;
    struct Count {
        int *n;
        void Run(int, int) { ++*n; }
    } count{&added};
    // Connected before the first AddItem, so a count of zero means that adding fired nothing, not
    // that the handler came too late.
    collection->ItemsAdded.Connect(&count, &Count::Run);
    collection->AddItem(RingTone{u"One", u"\\a.wav"});
    EXPECT_EQ(added, 0);

    liststest::FakeHost host;
    tavra::LibraryGenerator<RingTone> generator(collection.get(), nullptr, Bstrlib::BString(), -1);
    Start(generator, host);
    generator.RealizeItems(0, 1);
    collection->AddItem(RingTone{u"Two", u"\\b.wav"});
    // The collection now holds two records, but the generator was not told of the second and still
    // hosts one.
    EXPECT_EQ(host.HostedCount(), 1u);
    generator.SetCollection(collection.get()); // the same one: nothing changes
    EXPECT_EQ(host.HostedCount(), 1u);
    // Null in between makes the next call a real change. The generator then counts both records,
    // and realizing the range from 0 to that count hosts two items.
    generator.SetCollection(nullptr);
    generator.SetCollection(collection.get());
    generator.RealizeItems(0, generator.GetCount());
    EXPECT_EQ(host.HostedCount(), 2u);
    generator.Finalize();
}

} // namespace
