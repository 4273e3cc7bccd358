// The module's enumeration constants, each named enumeration, underscore, enumerator.
#include "foundation/SwigBinding.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::swig::CoreModule;

// Fills the core module with plain integers that page scripts use in place of the C++
// enumerations, registered while this object is constructed during static initialisation. The
// numbers are literals, so the compiler does not compare them with the enumerations; a renumbered
// enumerator must be changed here too. The prefix keeps equal enumerators apart:
// TimeFormatOptions_Default and DateFormatOptions_Default are separate names, both 0. Numbering
// differs by group: ShellLocation runs from 1 to 32 with no 0, and NavigatorMode uses the single
// bits 1, 2 and 4. DateFormatOptions is a plain sequence: 1 | 2 gives 3, which is UseDayOfWeek,
// not both options.
const ConstantBinding s_constants(CoreModule(), {
    {"Operator_Equals", 0}, {"Operator_DoesNotEqual", 1}, {"Operator_Like", 2}, {"Operator_LT", 3},
    {"Operator_GT", 4}, {"Operator_LTE", 5}, {"Operator_GTE", 6},
    {"BooleanOperator_And", 0}, {"BooleanOperator_Or", 1},
    {"SortDirection_Ascending", 0}, {"SortDirection_Descending", 1},
    {"DatabaseOperationResult_Success", 0}, {"DatabaseOperationResult_DoesNotExist", 1},
    {"DatabaseOperationResult_DuplicateEntry", 2}, {"DatabaseOperationResult_NoPrimaryKey", 3},
    {"DatabaseOperationResult_BadField", 4}, {"DatabaseOperationResult_InvalidOperation", 5},
    {"DatabaseOperationResult_Unknown", 6},
    {"TimeFormatOptions_Default", 0}, {"TimeFormatOptions_ExcludeTimeMarker", 1},
    {"DateFormatOptions_Default", 0}, {"DateFormatOptions_UseShortDate", 1}, {"DateFormatOptions_UseLongDate", 2},
    {"DateFormatOptions_UseDayOfWeek", 3}, {"DateFormatOptions_UseYearMonth", 4},
    {"ShellLocation_Clock", 1}, {"ShellLocation_Alarm", 2}, {"ShellLocation_CalendarAgendaView", 3},
    {"ShellLocation_CalendarDayView", 4}, {"ShellLocation_CalendarWeekView", 5},
    {"ShellLocation_CalendarMonthView", 6}, {"ShellLocation_CalendarYearView", 7}, {"ShellLocation_VoiceMail", 8},
    {"ShellLocation_Email", 9}, {"ShellLocation_EmailCreateMessage", 10}, {"ShellLocation_EmailAddAccount", 11},
    {"ShellLocation_EmailNewMessage", 12}, {"ShellLocation_EmailReadMessage", 13}, {"ShellLocation_Messaging", 14},
    {"ShellLocation_MessagingComposeSMS", 15}, {"ShellLocation_MessagingReadMessage", 16},
    {"ShellLocation_MissedCallLog", 17}, {"ShellLocation_WiFi", 18}, {"ShellLocation_Dialer", 19},
    {"ShellLocation_PhoneSettings", 20}, {"ShellLocation_Bluetooth", 21}, {"ShellLocation_Sound", 22},
    {"ShellLocation_Settings", 23}, {"ShellLocation_NewContact", 24}, {"ShellLocation_ContactList", 25},
    {"ShellLocation_Opera", 26}, {"ShellLocation_Album", 27}, {"ShellLocation_Camera", 28},
    {"ShellLocation_SIMManager", 29}, {"ShellLocation_Loudwell", 30}, {"ShellLocation_IEHome", 31},
    {"ShellLocation_IEFavorites", 32},
    {"NavigateDirection_None", 0}, {"NavigateDirection_Refresh", 1}, {"NavigateDirection_Left", 2},
    {"NavigateDirection_Right", 3}, {"NavigateDirection_Front", 4}, {"NavigateDirection_Back", 5},
    {"NavigateDirection_Arbitrary", 6},
    {"DialogType_Custom", 0}, {"DialogType_Simple", 1},
    {"DialogExitType_OK", 0}, {"DialogExitType_Cancel", 1}, {"DialogExitType_Other", 2},
    {"WheelDirection_Clockwise", 0}, {"WheelDirection_CounterClockwise", 1},
    {"NavigatorMode_VerticalSwipe", 1}, {"NavigatorMode_HorizontalSwipe", 2}, {"NavigatorMode_Wheel", 4},
    {"InputPanel_Keyboard", 0},
    {"ScreenOrientation_Portrait", 0}, {"ScreenOrientation_Landscape", 1},
    {"FileDownloadStatus_Success", 0}, {"FileDownloadStatus_Failed", 1}, {"FileDownloadStatus_NotModified", 2},
    {"Lifetime_Application", 0}, {"Lifetime_Permanent", 1},
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkConstantsBinding() {}
