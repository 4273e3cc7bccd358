#pragma once
// Names to message numbers, fixed for the life of the process. Numbers are per
// process for now; sharing them between processes (the same name, the same number
// everywhere) belongs in Number once windows talk across processes.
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

    std::mutex m_mutex;
    std::unordered_map<std::u16string, UINT> m_numbers; // by folded name
    UINT m_next = kFirstRegisteredMessage;
};

} // namespace platform::window
