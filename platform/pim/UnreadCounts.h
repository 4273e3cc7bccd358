#pragma once
// The unread counts the phone's status shows for each kind of message, written
// where the system watches them, so that the home screen and every other watcher
// hear of a change. The message stores write them; trelin-device sets them from
// outside.
#include <cstdint>

namespace platform::pim {

enum class MessageKind { Email, Sms, Mms, Voicemail };
bool SetUnread(MessageKind kind, std::uint32_t count);
// False when the device status holds no count of that kind.
bool GetUnread(MessageKind kind, std::uint32_t &count);

} // namespace platform::pim
