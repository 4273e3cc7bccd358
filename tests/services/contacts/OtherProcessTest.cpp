// Contacts added by another process (trelin-device) reach the store's events
// and live query results of this one.
#include <gtest/gtest.h>

#include "ContactFixture.h"
#include "tests/support/DeviceTool.h"

using namespace Trelin::services::contacts;

namespace {

using OtherProcessTest = ContactFixture;

TEST_F(OtherProcessTest, AContactAddedElsewhereIsCreatedHereAndCounted)
{
    // The query runs while the store is empty and its result is kept, so the later count of 1 can
    // come only from the result following the change.
    auto result = Store().Select(nullptr, nullptr);
    EXPECT_EQ(result->GetCount(), 0);
    int resets = 0;
    std::u16string created;
    // Notes the events in the test's own variables through pointers, so those must outlive the
    // connections.
    struct Watch {
        int *resets;
        std::u16string *created;
        void Reset() { ++*resets; }
        void Created(PoomContact *c) { *created = std::u16string(c->GetFileAs().get().view()); }
    } watch{&resets, &created};
    result->CollectionReset.Connect(&watch, &Watch::Reset);
    Store().OnContactCreated.Connect(&watch, &Watch::Created);

    ASSERT_EQ(RunDeviceTool(root.Path(), {"contact", "add", "FileAs=Wanda \"W\" [Ext]", "QxvFavorite=1",
                                          "MobileTelephoneNumber=+1 555 0177"}),
              0);
    // Runs the UI loop until both events have arrived, in whichever order they come.
    ASSERT_TRUE(ui.RunUntil([&] { return resets == 1 && !created.empty(); }));
    EXPECT_EQ(created, u"Wanda \"W\" [Ext]");
    EXPECT_EQ(result->GetCount(), 1);
    // The lookup ignores punctuation: the number was stored without the brackets.
    EXPECT_TRUE(Store().GetContactByNumber(Bstrlib::BString(u"+1 (555) 0177")));
    // An unknown property name and an attempt to choose the OID must both end the tool with a
    // failure code.
    EXPECT_NE(RunDeviceTool(root.Path(), {"contact", "add", "Nope=1"}), 0);
    EXPECT_NE(RunDeviceTool(root.Path(), {"contact", "add", "OID=5"}), 0);
    // The store's event must not keep pointing at watch, which is a local of this test.
    Store().OnContactCreated.Disconnect(&watch, &Watch::Created);
}

} // namespace
