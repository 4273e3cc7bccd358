#pragma once
// Names to message numbers, the same in every process of a runtime folder: the table
// is the file "messages" there, read and extended under a lock, so two processes that
// register one name at the same time still agree. Numbers already handed out are kept
// for this process as long as its runtime folder stays.
#include "platform/window/WindowTypes.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::window {

class RegisteredMessages {
public:
    static RegisteredMessages &Instance();

    UINT Number(std::u16string_view name);

private:
    RegisteredMessages() = default;
    UINT FromTable(const std::u16string &folded);

    std::mutex m_mutex;
    std::unordered_map<std::u16string, UINT> m_numbers; // by folded name
    unsigned m_generation = 0;
};

} // namespace platform::window
