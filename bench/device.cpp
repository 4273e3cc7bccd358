// Device status: a page load reads every machine-status value once; a change
// written elsewhere reaches its value's event on the UI dispatcher.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "foundation/CThreadDispatcher.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"
#include "services/machine_status/MachineStatus.h"

namespace reg = platform::registry;
using namespace Trelin::Services;

namespace {

// One seeded device root and one UI dispatcher for the whole run.
struct BenchDevice {
    BenchDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-bench-device-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
        std::filesystem::copy(std::filesystem::path(TRELIN_BENCH_SOURCE_DIR) / "content" / "device", path,
                              std::filesystem::copy_options::recursive);
        platform::fs::SetDeviceRoot(path);
        ui.GetWakeSignal().connect([this] {
            std::lock_guard lock(mutex);
            ++wakes;
            woken.notify_all();
        });
        CThreadDispatcher::Register(&ui);
    }
    ~BenchDevice()
    {
        CThreadDispatcher::Unregister();
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    // Runs the UI queue until done holds.
    template <class Done>
    void RunUntil(Done done)
    {
        for (;;) {
            std::size_t seen;
            {
                std::lock_guard lock(mutex);
                seen = wakes;
            }
            ui.ProcessAll();
            if (done())
                return;
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wakes != seen; });
        }
    }

    std::string path;
    CThreadDispatcher ui;
    std::mutex mutex;
    std::condition_variable woken;
    std::size_t wakes = 0;
};

BenchDevice &Device()
{
    static BenchDevice device;
    return device;
}

template <class Value>
void Read(Value &value)
{
    auto result = value.GetValue();
    benchmark::DoNotOptimize(result);
}

// Every value of the machine status read once, as a page that shows the
// device's state does on load.
void ReadAll(MachineStatus &s)
{
    Read(s.SystemVolume), Read(s.RingVolume), Read(s.ScreenVolume), Read(s.KeyboardVolume), Read(s.EventSoundsOn);
    Read(s.RingMode), Read(s.CurrentRingtonePath), Read(s.ActiveProfile), Read(s.DisplayRotation), Read(s.MissedCalls);
    Read(s.MobileOperator), Read(s.SignalStrength), Read(s.PhoneRadioOn), Read(s.IncomingCallRequest);
    Read(s.OutgoingCallRequest), Read(s.AvailableNetwork), Read(s.ConnectedNetwork), Read(s.DataRadioOn);
    Read(s.Cradled), Read(s.CameraPresent), Read(s.CameraActive), Read(s.WifiOn), Read(s.WifiConnected);
    Read(s.BluetoothPresent), Read(s.BluetoothStatus), Read(s.FlightModeOff), Read(s.BatteryLife);
    Read(s.BatteryCharging), Read(s.EmailUnread), Read(s.SMSUnread), Read(s.MMSUnread), Read(s.VoicemailUnread);
    Read(s.KeyboardPresent), Read(s.CurrentTime), Read(s.TimeZone), Read(s.TwentyFourHourTime), Read(s.AlarmOn_0);
    Read(s.AlarmOn_1), Read(s.AlarmOn_2), Read(s.AlarmTime_0), Read(s.AlarmTime_1), Read(s.AlarmTime_2);
    Read(s.AlarmDays_0), Read(s.AlarmDays_1), Read(s.AlarmDays_2), Read(s.AllDayAppointmentSubject);
    Read(s.AllDayAppointmentLocation), Read(s.AllDayAppointmentBusyStatus), Read(s.CurrentAppointmentSubject);
    Read(s.CurrentAppointmentLocation), Read(s.CurrentAppointmentStartTime), Read(s.CurrentAppointmentEndTime);
    Read(s.CurrentAppointmentBusyStatus), Read(s.NextAppointmentSubject), Read(s.NextAppointmentLocation);
    Read(s.NextAppointmentStartTime), Read(s.NextAppointmentEndTime), Read(s.VersionNumber), Read(s.UpdateState);
    Read(s.DoNotShowInstallDialogOnLoad), Read(s.DoNotShowDownloadDialogOnLoad), Read(s.Synchronizing);
    Read(s.HomeBackgroundPath), Read(s.CachedBackgroundPath), Read(s.PushMailOn), Read(s.SyncConfigured);
    Read(s.HomeLSKText), Read(s.HomeLSKPath), Read(s.HomeLSKArguments), Read(s.HomeRSKText), Read(s.HomeRSKPath);
    Read(s.HomeRSKArguments), Read(s.Locale), Read(s.DoNotShowWireless), Read(s.FadeColor), Read(s.UlmoHomeZone);
    Read(s.UlmoHomeZoneString), Read(s.TesmarAndKrelHomeZone), Read(s.TesmarAndKrelHomeZoneString);
    Read(s.MoviNandFolder), Read(s.IsSlideOut), Read(s.CaldrisBrowser), Read(s.CaldrisUrlPath);
    Read(s.HideInternetBannerUrl);
}

void BM_PageLoadReadsAllValues(benchmark::State &state)
{
    Device();
    MachineStatus status;
    for (auto _ : state)
        ReadAll(status);
    state.counters["values"] = 84;
}
BENCHMARK(BM_PageLoadReadsAllValues)->Unit(benchmark::kMicrosecond);

// Reference: one bare typed registry read, the floor of a value's read.
void BM_OneTypedRegistryRead(benchmark::State &state)
{
    Device();
    std::uint32_t value = 0;
    for (auto _ : state) {
        reg::GetDWORD(reg::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw", value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_OneTypedRegistryRead);

// Building the machine status itself (a script's constructor does this).
void BM_ConstructMachineStatus(benchmark::State &state)
{
    Device();
    for (auto _ : state) {
        MachineStatus status;
        benchmark::DoNotOptimize(&status);
    }
}
BENCHMARK(BM_ConstructMachineStatus)->Unit(benchmark::kMicrosecond);

struct Counter {
    int count = 0;
    void Run() { ++count; }
};

// A write through another registry connection, as another process's write
// arrives (seen by polling the file), until the value's event has run on the
// UI dispatcher.
void BM_ChangeFromElsewhereToEvent(benchmark::State &state)
{
    BenchDevice &device = Device();
    MachineStatus status;
    Counter fired;
    status.SignalStrength.OnValueChanged.Connect(&fired, &Counter::Run);
    reg::Registry other(device.path);
    // Alternating values: writing the value already stored changes nothing.
    for (auto _ : state) {
        const int before = fired.count;
        other.SetDWORD(reg::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Signal Strength Raw",
                       status.SignalStrength.GetValue() == 1000 ? 1001 : 1000);
        device.RunUntil([&] { return fired.count > before; });
    }
}
BENCHMARK(BM_ChangeFromElsewhereToEvent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// Reference: the same through this process's own registry, which wakes its
// notification thread at once.
void BM_ChangeInProcessToEvent(benchmark::State &state)
{
    BenchDevice &device = Device();
    MachineStatus status;
    Counter fired;
    status.SignalStrength.OnValueChanged.Connect(&fired, &Counter::Run);
    // Alternating values: writing the value already stored changes nothing.
    for (auto _ : state) {
        const int before = fired.count;
        status.SignalStrength.SetValue(status.SignalStrength.GetValue() == 1000 ? 1001 : 1000);
        device.RunUntil([&] { return fired.count > before; });
    }
}
BENCHMARK(BM_ChangeInProcessToEvent)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
