#pragma once
// The favourite-contacts panel: five places that an outside service keeps in the
// registry (HKLM "\Software\Qxv\Zelt\Trelin\0" to "\4"), read at construction and
// again whenever "LastUpdate" changes; six watched values become script events on
// the UI thread; an action on a place starts the contact-card program.
//
// Scripts address positions 0 to 5; the place of position p is (5 - p) mod 5.
#include <array>
#include <cstdint>

#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "operators/pentara/RegistryNotify.h"

namespace Trelin::Operator::Krel::Pentara {

enum ZeltAction : std::int32_t {
    Zelt_MOP_ADD = 0,
    Zelt_MOP_OPEN = 1,
    Zelt_MOP_CALL = 2,
    Zelt_MOP_SMS = 3,
    Zelt_MOP_MMS = 4,
    Zelt_MOP_EMAIL = 5,
    Zelt_MOP_ACTLOG = 6,
    Zelt_MOP_EDIT = 7,
    Zelt_MOP_REPLACE = 8,
    Zelt_MOP_FAVORITE = 9,
    Zelt_MOP_SETTINGS = 10,
};

class QxvPentara {
public:
    static constexpr const char16_t *kPanelKey = u"\\Software\\Qxv\\Zelt\\Trelin";
    static constexpr const char16_t *kCustomizedKey = u"\\Software\\Qxv\\Zelt\\CustomizedKey";
    static constexpr const char16_t *kZeltAppKey = u"\\Software\\Qxv\\Zelt\\ZeltApp";
    static constexpr const char16_t *kFormatsKey = u"nls\\overrides";
    // The shell's own home-screen item.
    static constexpr const char16_t *kTodayItemKey = u"\\Software\\Microsoft\\Today\\Items\\Glidex 3D";
    static constexpr int kPlaces = 5;

    // Throws std::exception when no UI dispatcher is registered.
    QxvPentara();
    ~QxvPentara();
    QxvPentara(const QxvPentara &) = delete;
    QxvPentara &operator=(const QxvPentara &) = delete;

    static int PlaceOf(int position);

    Bstrlib::BString GetContactName(int position);
    Bstrlib::BString GetContactPhone(int position);
    Bstrlib::BString GetContactImagePath(int position);
    int GetMissedCallCount(int position);
    int GetUnReadMessagesCount(int position);
    int GetBirthdayDaysCount(int position);
    int GetAnniversaryDayCount(int position);
    int GetNotifications(int position);

    bool GetMinimizedEnabled() const { return m_minimizeEnabled; }
    int GetMinimizedTimerCount() const { return m_minimizeTimerCount; }
    int GetMicroIconDuration() const { return m_microIconDuration; }
    int GetCarouselThreshold() const { return m_carouselThreshold; }
    bool IsTrelinEnabled() const { return m_todayItemEnabled; }

    void SetZeltGizmoActive(bool active);
    int GetWheelFilterCount();
    static lodrin::fixed GetTickCount();
    static int ToInteger(lodrin::fixed value);
    void NotifyZeltService(int position, int action);

    lodrin::event<void(int)> OnZeltUpdate;
    lodrin::event<void(int)> OnSendKeyUpdate;
    lodrin::event<void(int)> OnGizmoStatusUpdate;
    lodrin::event<void(int)> OnTimeDateFmtUpdate;
    lodrin::event<void(int)> OnMinimizeModeUpdate;

    static void *s_pvSwigType;

private:
    struct Place {
        Bstrlib::BString name, phone, image;
        std::int32_t missedCalls = 0, messages = 0, birthdayDays = 0, anniversaryDays = 0, notifications = 0;
    };

    void UpdateZeltDB();
    void ResetMissedCalls(int position);
    int GetZeltAppContactIDByPosition(int position);
    // Registry thread: hands the call to the UI thread under this panel's id.
    void PostToUi(void (QxvPentara::*call)(int));

    void MainThreadZeltUpdate(int);
    void MainThreadSendKeyUpdate(int);
    void MainThreadGizmoStatus(int);
    void MainThreadTimeDateFmt(int);
    void MainThreadMinimizeMode(int);

    std::uint32_t m_dispatchId;
    std::array<RegistryNotify, 6> m_watches;
    Bstrlib::BString m_contactCardLaunch;
    std::array<Place, kPlaces> m_places;
    bool m_minimizeEnabled = false;
    std::int32_t m_minimizeTimerCount = 5;
    std::int32_t m_microIconDuration = 4;
    std::int32_t m_carouselThreshold = 110;
    bool m_todayItemEnabled = false;
};

} // namespace Trelin::Operator::Krel::Pentara
