// The favourites panel's places are kept in the registry by an outside service:
// whatever types and bytes its values hold, the panel reads texts within its
// 8,192-byte buffer and without terminators, keeps its numbers as they were when
// a value is not a 4-byte number, and resets a place's missed calls only from
// the decimal count the service left.
#include "operators/pentara/QxvPentara.h"
#include "tests/fuzz/RegistryInput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Trelin::Operator::Krel::Pentara;
using fuzzregistry::reg::Key;

std::vector<fuzzregistry::Slot> PanelSlots()
{
    std::vector<fuzzregistry::Slot> slots;
    const std::u16string panel = QxvPentara::kPanelKey;
    for (int place = 0; place < QxvPentara::kPlaces; ++place) {
        const std::u16string key = panel + u"\\" + static_cast<char16_t>(u'0' + place);
        for (const char16_t *name : {u"Name", u"Phone", u"Image", u"MissedCallCount", u"MessageCount",
                                     u"BirthdayDaysCount", u"AnniversaryDaysCount", u"Notifications"})
            slots.push_back({Key::LocalMachine, key, name});
    }
    for (const char16_t *name :
         {u"ContactCardLaunch", u"MicroIconDuration", u"CarouselThreshold", u"MinimizeEnabled", u"MinimizeTimerCount"})
        slots.push_back({Key::LocalMachine, panel, name});
    slots.push_back({Key::LocalMachine, QxvPentara::kTodayItemKey, u"Enabled"});
    slots.push_back({Key::LocalMachine, QxvPentara::kCustomizedKey, u"WheelMsgFilter"});
    slots.push_back({Key::LocalMachine, QxvPentara::kCustomizedKey, u"Enabled"});
    const std::u16string app = QxvPentara::kZeltAppKey;
    for (int position = 0; position < QxvPentara::kPlaces; ++position)
        slots.push_back({Key::LocalMachine, app, u"Pos_" + std::u16string(1, static_cast<char16_t>(u'0' + position))});
    for (const char16_t *contact : {u"0", u"1", u"7", u"123456789"})
        slots.push_back({Key::LocalMachine, app + u"\\Contact_" + contact + u"\\Data", u"MissedCallsSum"});
    return slots;
}

bool Plain(const Bstrlib::BString &text)
{
    return text.length() <= 4096 && text.view().find(u'\0') == std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzregistry::Device("favorites_panel");
    TestUiDispatcher &ui = fuzzregistry::Ui();
    static fuzzregistry::Places places(PanelSlots());
    places.Write(data, size);
    {
        QxvPentara panel;
        for (int position = 0; position <= QxvPentara::kPlaces; ++position) {
            if (!Plain(panel.GetContactName(position)) || !Plain(panel.GetContactPhone(position)) ||
                !Plain(panel.GetContactImagePath(position)))
                std::abort();
            panel.GetMissedCallCount(position);
            panel.GetUnReadMessagesCount(position);
            panel.GetBirthdayDaysCount(position);
            panel.GetAnniversaryDayCount(position);
            panel.GetNotifications(position);
        }
        panel.GetWheelFilterCount();
        // Opening a place resets its missed calls through the service's contact entry.
        panel.NotifyZeltService(static_cast<int>(size % 6), Zelt_MOP_OPEN);
        ui.Get().ProcessAll();
    }
    ui.Get().ProcessAll();
    fuzzregistry::Settle();
    return 0;
}
