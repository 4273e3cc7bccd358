// The bundled contact page offers a call only when there is a number and says
// when it calls; the display page shows the date and time;
// the confirm dialog shows the question it was asked.
#include "platform/clock/LocalTime.h"
#include "shell/DialogRequest.h"
#include "tests/shell/pages/BundledShell.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {


class ContactAndDisplayPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TRELIN_SKIP_UNLESS_GRAPHICS(gl.Valid(), gl.Error());
        page = std::make_unique<pagetest::BundledShell>(
            "[contact]\nFirstName=Nora\nLastName=Mailonly\nEmail1Address=nora@example.org\n\n");
    }

    std::u16string ContactPage(const std::string &firstName)
    {
        const std::string id = page->Eval(
            "(function() require('contacts_database_svc')"
            " local w = ContactWhereCondition() w:SetCondition('FirstName', Operator_Equals, '" + firstName + "')"
            " return ContactDatabase_Instance():Select(w, nil):GetItem(0).ID end)()");
        return u"Trelin://contact.page?id=" + std::u16string(id.begin(), id.end());
    }

    TestUiDispatcher ui;
    testsupport::GlTestContext gl{480, 536};
    std::unique_ptr<pagetest::BundledShell> page;
};

TEST_F(ContactAndDisplayPagesTest, TheCallButtonIsThereOnlyForANumberAndACallSaysSo)
{
    ASSERT_TRUE(page->Show(ContactPage("Nora")));
    EXPECT_EQ(page->traces.Count("contact: Nora Mailonly with 0 numbers"), 1);
    EXPECT_EQ(page->Eval("CallButton:GetVisible()"), "false");
    EXPECT_EQ(page->Eval("CallButtonLabel:GetVisible()"), "false");
    EXPECT_EQ(page->Eval("PersonStatus:GetString()"), "No number to call");
    // Where the button would be, a tap calls nobody.
    page->Tap(240, 486);
    EXPECT_EQ(page->traces.Count("contact: calling"), 0);
    EXPECT_EQ(page->traces.Count("contact: could not call"), 0);

    ASSERT_TRUE(page->Show(ContactPage("Ana")));
    EXPECT_EQ(page->Eval("CallButton:GetVisible()"), "true");
    EXPECT_EQ(page->Eval("PersonStatus:GetString()"), "");
    page->Tap(240, 486);
    EXPECT_EQ(page->traces.Count("contact: calling +351 912 345 678"), 1);
    EXPECT_EQ(page->Eval("PersonStatus:GetString()"), "Calling Mobile +351 912 345 678\xE2\x80\xA6");
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

TEST_F(ContactAndDisplayPagesTest, TheDisplayPageShowsTheDateAndTime)
{
    // The page reads the clock as it comes in: what it shows is the clock read just
    // before or just after, whichever side of a turning minute it fell on.
    const char *const dateNow = "Time_GetNow():GetDateString(DateFormatOptions_UseLongDate)";
    const char *const timeNow = "Time_GetNow():GetTimeString(TimeFormatOptions_Default)";
    const std::string dateBefore = page->Eval(dateNow), timeBefore = page->Eval(timeNow);
    ASSERT_TRUE(page->Show(u"Trelin://settings\\display.page"));
    const std::string shownDate = page->Eval("DisplayDate:GetString()");
    const std::string shownTime = page->Eval("DisplayTime:GetString()");
    const std::string dateAfter = page->Eval(dateNow), timeAfter = page->Eval(timeNow);
    EXPECT_FALSE(dateAfter.empty());
    EXPECT_FALSE(timeBefore.empty());
    EXPECT_TRUE((shownDate == dateBefore && shownTime == timeBefore) ||
                (shownDate == dateAfter && shownTime == timeAfter))
        << shownDate << " " << shownTime << " shown, the clock read " << dateBefore << " " << timeBefore
        << " before and " << dateAfter << " " << timeAfter << " after";
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

TEST_F(ContactAndDisplayPagesTest, TheConfirmDialogShowsItsQuestion)
{
    Trelin::DialogRequest *confirm = page->shell.Dialogs().GetDialog(lodrin::URL(Bstrlib::BString(u"confirm.dialog")));
    ASSERT_NE(confirm, nullptr);
    confirm->Show();
    page->shell.Settle();
    EXPECT_EQ(page->traces.Count("dialog: asks Leave Trelin?"), 1);
    // Its OK button answers.
    page->Tap(80 + 75, 314 + 26);
    EXPECT_EQ(page->traces.Count("dialog: ok"), 1);
    page->shell.Settle();
    EXPECT_FALSE(page->shell.Dialogs().CurrentlyShowingDialog());
    EXPECT_EQ(page->traces.Count("Lua Error"), 0) << page->Errors();
}

} // namespace
