// Script class "QxvPentara": the panel's places by position, its settings and
// utilities, its actions, and its five events (read-only, borrowed from the panel).
#include "foundation/SwigBinding.h"
#include "operators/pentara/QxvPentara.h"
#include "swig/DependentEvent.h"
#include "swig/Pentara_manager/Pentara_managerluabindings.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

// The body is empty: the call from OpenPentaraManagerModule is what brings this file, and with it
// the static s_panel, into the program.
void LinkQxvPentaraBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Operator::Krel::Pentara::QxvPentara;

int GetTickCount(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The tick count comes from a static function, so the object is not used. Argument 1 still
        // goes through SelfArg, as a script calls this like the other methods of a panel.
        SelfArg<QxvPentara>(L);
        ValueConvert<lodrin::fixed>::Push(L, QxvPentara::GetTickCount());
        return 1;
    });
}

int ToInteger(lua_State *L)
{
    return Guard(L, [L]() -> int {
        SelfArg<QxvPentara>(L);
        // With the panel as argument 1, the number to convert is argument 2: in
        // panel:ToInteger(2.5) the 2.5 is read as a fixed and the converted result is pushed
        // through PushInteger16.
        PushInteger16(L, QxvPentara::ToInteger(Arg<lodrin::fixed>(L, 2)));
        return 1;
    });
}

// A script makes a panel without arguments, and DeleteObject frees it when the owning script value
// goes. The events are members inside the panel, so each handle is pushed as dependent on the
// panel's value: a script that keeps only panel.OnZeltUpdate still keeps the panel alive, where a
// plain pointer would dangle once the panel was deleted. Counts and durations go through
// Integer16, the other getters through Method; a new count should follow its neighbours.
const ClassBinding<QxvPentara> s_panel(PentaraManagerModule(), {
    .name = "QxvPentara",
    .pretty = "Trelin::Operator::Krel::Pentara::QxvPentara *",
    .constructor = Constructor<QxvPentara>,
    .destructor = DeleteObject<QxvPentara>,
    .methods = {
        {"GetContactName", Method<&QxvPentara::GetContactName>},
        {"GetContactPhone", Method<&QxvPentara::GetContactPhone>},
        {"GetContactImagePath", Method<&QxvPentara::GetContactImagePath>},
        {"GetMissedCallCount", Integer16<&QxvPentara::GetMissedCallCount>},
        {"GetUnReadMessagesCount", Integer16<&QxvPentara::GetUnReadMessagesCount>},
        {"GetBirthdayDaysCount", Integer16<&QxvPentara::GetBirthdayDaysCount>},
        {"GetAnniversaryDayCount", Integer16<&QxvPentara::GetAnniversaryDayCount>},
        {"GetNotifications", Integer16<&QxvPentara::GetNotifications>},
        {"GetMinimizedEnabled", Method<&QxvPentara::GetMinimizedEnabled>},
        {"GetMinimizedTimerCount", Integer16<&QxvPentara::GetMinimizedTimerCount>},
        {"GetMicroIconDuration", Integer16<&QxvPentara::GetMicroIconDuration>},
        {"GetCarouselThreshold", Integer16<&QxvPentara::GetCarouselThreshold>},
        {"SetZeltGizmoActive", Method<&QxvPentara::SetZeltGizmoActive>},
        {"IsTrelinEnabled", Method<&QxvPentara::IsTrelinEnabled>},
        {"GetWheelFilterCount", Integer16<&QxvPentara::GetWheelFilterCount>},
        {"GetTickCount", &GetTickCount},
        {"ToInteger", &ToInteger},
        {"NotifyZeltService", Method<&QxvPentara::NotifyZeltService>},
    },
    .attributes = {
        {"OnZeltUpdate", DependentEvent<&QxvPentara::OnZeltUpdate>, nullptr},
        {"OnSendKeyUpdate", DependentEvent<&QxvPentara::OnSendKeyUpdate>, nullptr},
        {"OnGizmoStatusUpdate", DependentEvent<&QxvPentara::OnGizmoStatusUpdate>, nullptr},
        {"OnTimeDateFmtUpdate", DependentEvent<&QxvPentara::OnTimeDateFmtUpdate>, nullptr},
        {"OnMinimizeModeUpdate", DependentEvent<&QxvPentara::OnMinimizeModeUpdate>, nullptr},
    },
    .scriptType = &QxvPentara::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
