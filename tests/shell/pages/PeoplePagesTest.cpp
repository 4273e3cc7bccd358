// The bundled people pages with their services, in this process: the sample
// contacts' favourites become tiles with pictures, a contact's page keeps the
// numbers its list shows for as long as it shows them, and its Call button
// reaches the phone.
#include "platform/phone/Recorder.h"
#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomDatabase.h"
#include "tests/shell/pages/BundledShell.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bstrlib::BString;
using Trelin::services::contacts::PoomDatabase;

class PeoplePagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        platform::phone::ClearRecordedCalls();
        page = std::make_unique<pagetest::BundledShell>();
    }

    void Show(const std::u16string &url)
    {
        ASSERT_TRUE(page->Show(url));
        ASSERT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
    }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    std::unique_ptr<pagetest::BundledShell> page;
};

TEST_F(PeoplePagesTest, FavouritesAreTilesWithTheirPictures)
{
    Show(u"Trelin://favourites.page");
    EXPECT_EQ(page->traces.Count("favourites: 6 contacts"), 1);
    struct Case {
        const char *tile;
        bool picture;
    } const cases[] = {
        {"Ana Moreira", true},   // 64 x 64
        {"Björn Åkesson", true}, // wide
        {"Zoë Ngata", true},     // tall
        {"Łukasz Wiśniewski", true}, // larger than a texture may be
        {"Kwame Mensah", false}, // does not decode
        {"Sam [Work] Lee", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page->traces.Count(std::string("favourites: tile ") + c.tile + (c.picture ? " (picture)" : " (no picture)")), 1)
            << c.tile;
}

TEST_F(PeoplePagesTest, AContactPageKeepsItsNumbersAndItsCallButtonCalls)
{
    boost::intrusive_ptr<Trelin::services::contacts::PoomContact> ana =
        PoomDatabase::Instance().GetContactByNumber(BString(u"+351 912 345 678"));
    ASSERT_TRUE(ana);
    const BString id = ana->GetIDForLua();
    Show(u"Trelin://contact.page?id=" + std::u16string(id.view()));
    EXPECT_EQ(page->traces.Count("contact: Ana Moreira with 1 numbers"), 1);
    EXPECT_EQ(page->traces.Count("contact: number Mobile +351 912 345 678"), 1);

    // The list reads its properties again when its rows are made anew: after
    // the script's garbage is collected, they must still be the page's.
    ASSERT_EQ(page->Run("collectgarbage() collectgarbage()"
                        " local rows = PersonNumbers:GetGenerator() local numbers = rows.Collection"
                        " rows.Collection = nil rows.Collection = numbers"),
              "");
    for (int i = 0; i < 5; ++i)
        page->shell.Frame();
    EXPECT_EQ(page->traces.Count("contact: number Mobile +351 912 345 678"), 2);

    // The Call button, along the bottom of the page.
    page->Tap(240, 486);
    EXPECT_EQ(page->traces.Count("contact: calling +351 912 345 678"), 1);
    const std::vector<std::string> calls = platform::phone::RecordedCalls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string &call) {
        return call.rfind("make-call +351 912 345 678", 0) == 0;
    })) << (calls.empty() ? "no call" : calls.back());
}

} // namespace
