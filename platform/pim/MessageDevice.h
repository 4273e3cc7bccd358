#pragma once
// What the emulated phone does to its message store from outside the shell: an
// SMS or a mail arriving, mail waiting at the server until the next sync, and
// the record of what the store did for tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/MessageTypes.h"

namespace platform::pim {

struct IncomingMessage {
    std::u16string store;        // store display name
    std::u16string messageClass; // "IPM.SMStext", "IPM.Note"
    std::u16string sender;
    std::u16string senderAddress;
    std::u16string subject;
    std::u16string to;           // display name of the To recipient, may be empty
    std::uint64_t deliveryTime = 0; // file time, UTC; 0: now
    bool read = false;
    std::uint32_t bodyKind = 0;  // one MSGSTATUS_HAS_* bit, or 0
    std::string body;
};

// Stores the message in the store's receive folder (queued: held until the next
// sync of that account). False with a message when refused.
bool DeliverMessage(const IncomingMessage &message, bool queued, std::string &error);
// A raw RFC 822 message for the store (sender and subject from its headers).
bool ParseMailFile(std::string_view raw, std::u16string_view store, IncomingMessage &message, std::string &error);
// The store events since the store was made, oldest first.
std::vector<StoreEvent> ReadStoreEvents();
// Unread messages in the receive folders: the SMS store, and every other store.
bool CountUnread(std::uint32_t &sms, std::uint32_t &email);

} // namespace platform::pim
