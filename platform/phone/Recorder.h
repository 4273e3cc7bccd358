#pragma once
// What the system asked of the phone's substitutes (radio requests, Bluetooth
// modes, hang-ups, provisioning documents, synchronisation), kept per process
// so that tests can read the calls in order, and the answers tests choose for
// the calls whose failure the system handles.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::phone {

// One line per call, such as "bluetooth-mode 2" or "ril-devspecific 1337 1".
void Record(std::string call);
std::vector<std::string> RecordedCalls();
void ClearRecordedCalls();

// Calls whose answer a test may choose; Default answers as the device would.
enum class Answer { Default, Fail, NotImplemented };
enum class Call { WirelessState, SetWirelessState, RilOpen, RilDeviceSpecific, RasEnumerate, Provisioning, LineApp };
void SetAnswer(Call call, Answer answer);
Answer GetAnswer(Call call);
// Every answer back to Default and the record emptied.
void ResetSubstitutes();

} // namespace platform::phone
