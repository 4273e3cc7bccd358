/*
 * Drives the Ambrel status, photo, navigation and download classes against a device whose registry
 * and \Windows folder the tests prepare themselves. The status tests seed or read back values
 * under AmbrelStatus::kKey, the photo test seeds the emulation key that the installed library
 * answers from, and the navigation test reads the process start log. The last fixture starts
 * without the libraries and installs them halfway through its test, so it depends on nothing in
 * the same process having bound them earlier.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/ambrel/Ambrel.h"
#include "operators/ambrel/AmbrelDownloadsWrapper.h"
#include "operators/ambrel/AmbrelPhotos.h"
#include "operators/ambrel/AmbrelStatus.h"
#include "platform/process/Program.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/registry/RegistryApi.h"
#include "tests/operators/ambrel/AmbrelLibraryFixture.h"
#include "tests/support/TraceCollector.h"

using namespace Trelin::Operators::Ambrel;
namespace reg = platform::registry;

namespace {

class AmbrelStatusTest : public ambreltest::AmbrelFixture {};

TEST_F(AmbrelStatusTest, ClockTypeReadsKnownKindsAndFallsBackToAnalog)
{
    // With nothing in the registry the property still yields a usable value; only GetExists tells
    // a stored Analog from the default one.
    AmbrelStatus status;
    EXPECT_EQ(status.ClockType.GetValue(), ClockTypes::Analog);
    EXPECT_FALSE(status.ClockType.GetExists());
    // Raw 0, 1 and 2 map to the three kinds. 3, 5 and 0xFFFFFFFF lie outside them and must come
    // back as Analog, not as a cast of the raw number.
    const std::pair<std::uint32_t, ClockTypes::Value> cases[] = {
        {0, ClockTypes::Analog}, {1, ClockTypes::Digital}, {2, ClockTypes::None}, {3, ClockTypes::Analog},
        {5, ClockTypes::Analog}, {0xFFFFFFFF, ClockTypes::Analog}};
    for (const auto &[raw, expected] : cases) {
        reg::SetDWORD(reg::HKEY_CURRENT_USER, AmbrelStatus::kKey, u"ClockType", raw);
        // A new object for each raw value, so that no reading can come from something an earlier
        // round kept.
        AmbrelStatus current;
        EXPECT_EQ(current.ClockType.GetValue(), expected) << raw;
    }
}

TEST_F(AmbrelStatusTest, ProgramPathsComeFromTheMachineKeyAndCannotBeWritten)
{
    reg::SetString(reg::HKEY_LOCAL_MACHINE, AmbrelStatus::kKey, u"SearchPath", u"\\Windows\\search.exe");
    // Same key path, other hive: a lookup in the user's hive would return user.exe below instead
    // of the empty string.
    reg::SetString(reg::HKEY_CURRENT_USER, AmbrelStatus::kKey, u"CallPlanPath", u"\\Windows\\user.exe");
    AmbrelStatus status;
    EXPECT_EQ(status.SearchPath.GetValue(), u"\\Windows\\search.exe");
    // The user's key holds no program paths.
    EXPECT_EQ(status.CallPlanPath.GetValue(), u"");

    testsupport::TraceCollector traces;
    status.SearchPath.SetValue(u"\\Windows\\other.exe");
    status.ClockType.SetValue(ClockTypes::Digital);
    // One trace for each of the two SetValue calls. Neither write gets through: SearchPath keeps
    // its text and ClockType still does not exist.
    EXPECT_EQ(traces.Count(u"_unconverter != NULL || _setter != NULL"), 2);
    EXPECT_EQ(status.SearchPath.GetValue(), u"\\Windows\\search.exe");
    EXPECT_FALSE(status.ClockType.GetExists());
}

TEST_F(AmbrelStatusTest, PositionsAndPushAreWrittenToTheUserKey)
{
    AmbrelStatus status;
    status.AnalogXPosition.SetValue(-12);
    status.DigitalYPosition.SetValue(300);
    status.RunPush.SetValue(1);
    std::uint32_t raw = 0;
    ASSERT_EQ(reg::GetDWORD(reg::HKEY_CURRENT_USER, AmbrelStatus::kKey, u"AnalogXPosition", raw), reg::ERROR_SUCCESS);
    // The registry holds only unsigned DWORDs, so -12 is stored as 2^32 - 12 = 0xFFFFFFF4, and
    // GetValue has to turn it back into a signed number.
    EXPECT_EQ(raw, 0xFFFFFFF4u);
    EXPECT_EQ(status.AnalogXPosition.GetValue(), -12);
    EXPECT_EQ(status.DigitalYPosition.GetValue(), 300);
    EXPECT_EQ(status.RunPush.GetValue(), 1u);
    // A second settings object sees the same registry.
    AmbrelStatus other;
    EXPECT_EQ(other.AnalogXPosition.GetValue(), -12);
}

class AmbrelPhotosTest : public ambreltest::AmbrelFixture {};

TEST_F(AmbrelPhotosTest, StatusIsTheRecordsFirstFieldWhenTheCallSucceeds)
{
    // The values are named by the file name alone: the path \My Documents\a.jpg finds "a.jpg".
    // c.jpg gets no value and so reads as 0.
    const std::u16string photos = std::u16string(platform::registry::kEmulationKey) + u"\\AmbrelPhotos";
    reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, photos, u"a.jpg", 2);
    reg::SetDWORD(reg::HKEY_LOCAL_MACHINE, photos, u"b.jpg", 0xFFFFFFFF);
    EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\a.jpg"), 2);
    // -1 and 0 from the library are statuses like any other.
    EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\b.jpg"), -1);
    EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\c.jpg"), 0);
    // Our library refuses an empty path (it is passed as "", never as null).
    EXPECT_EQ(AmbrelPhotos::GetStatus(u""), -1);
    // a.jpg still has 2 in the registry, so the -1 below comes from the failed call. A caller
    // cannot tell it from the stored -1 of b.jpg.
    ambreltest::SetFailing(u"AmbrelPhotosFails", true);
    EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\a.jpg"), -1);
}

class AmbrelNavigateTest : public ambreltest::AmbrelFixture {};

TEST_F(AmbrelNavigateTest, EachPlaceStartsItsProgramWithItsCommandLine)
{
    struct Case {
        int location;
        const char16_t *program; // null: nothing starts
        std::vector<std::string> arguments;
    };
    // HomeTab, 7 and -1 must leave the start log empty. "\My Documents" is a single argument in
    // spite of its space, because arguments are compared as a list.
    const Case cases[] = {
        {AmbrelLocation::CallPlan, u"\\Application Data\\KOV_APP\\KOV_CALLPLAN.exe", {}},
        {AmbrelLocation::DeviceStatus, u"\\Application Data\\KOV_APP\\KOV_OPT.exe", {"MYPHONE"}},
        {AmbrelLocation::HomeTab, nullptr, {}},
        {AmbrelLocation::MyDocuments, u"fexplore.exe", {"\\My Documents"}},
        {7, nullptr, {}},
        {-1, nullptr, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        // The log keeps starts from earlier rounds; without clearing it, the check for exactly one
        // start would fail from the second program on.
        platform::process::ClearStartLog();
        // The second argument appears in none of the expected argument lists, which shows that it
        // does not reach the started program.
        Ambrel::NavigateTo(c.location, u"ignored");
        const auto starts = platform::process::StartLog();
        if (!c.program) {
            EXPECT_TRUE(starts.empty());
            continue;
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, c.program);
        EXPECT_EQ(starts[0].arguments, c.arguments);
    }
}

// Runs in a process of its own: nothing may have bound the libraries before.
class AmbrelWithoutLibraries : public ambreltest::AmbrelFixture {
protected:
    // Passing false leaves the libraries out of \Windows; the test copies them in later, when it
    // wants them found.
    AmbrelWithoutLibraries() : AmbrelFixture(false) {}
};

TEST_F(AmbrelWithoutLibraries, EveryOperationFailsQuietlyAndTheLibrariesAreLookedForAgain)
{
    {
        AmbrelDownloadsWrapper wrapper;
        AmbrelCategory category(u"Games", u"", 12);
        EXPECT_FALSE(wrapper.NewContentAvailable());
        EXPECT_FALSE(wrapper.UpdateNow());
        EXPECT_FALSE(wrapper.LaunchSettings());
        EXPECT_FALSE(wrapper.LaunchAbout());
        EXPECT_EQ(wrapper.GetCategoryCount(), 0);
        EXPECT_FALSE(wrapper.LaunchCategory(category));
        EXPECT_FALSE(wrapper.SetNextThumbnail(category));
        EXPECT_FALSE(wrapper.LaunchCurrentThumbnail(category));
        EXPECT_FALSE(wrapper.GetNextThumbnail(category));
        // Without the library the result is still a collection, empty but not null, so callers can
        // count it without a null check.
        auto categories = wrapper.GetCategories();
        ASSERT_TRUE(categories);
        EXPECT_EQ(categories->GetCount(), 0);
        EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\a.jpg"), -1);
    }
    // A failed search must not be remembered for the process. GetStatus is static, and the same
    // call that gave -1 above gives 0 once the library is there.
    ambreltest::InstallOperatorLibraries(root.Path());
    AmbrelDownloadsWrapper wrapper;
    EXPECT_EQ(wrapper.GetCategoryCount(), 3);
    EXPECT_EQ(wrapper.GetCategories()->GetCount(), 3);
    EXPECT_EQ(AmbrelPhotos::GetStatus(u"\\My Documents\\a.jpg"), 0);
}

} // namespace
