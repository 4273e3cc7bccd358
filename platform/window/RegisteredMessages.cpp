#include "platform/window/RegisteredMessages.h"

#include "platform/window/WindowTable.h"

namespace platform::window {

RegisteredMessages &RegisteredMessages::Instance()
{
    static RegisteredMessages *messages = new RegisteredMessages;
    return *messages;
}

UINT RegisteredMessages::Number(std::u16string_view name)
{
    if (name.empty())
        return 0;
    std::u16string folded = WindowTable::FoldCase(name);
    std::lock_guard lock(m_mutex);
    if (auto found = m_numbers.find(folded); found != m_numbers.end())
        return found->second;
    if (m_next > kLastRegisteredMessage)
        return 0;
    const UINT number = m_next++;
    m_numbers.emplace(std::move(folded), number);
    return number;
}

} // namespace platform::window
