/*
 * Calls back after changes to the call log's database by wrapping a ChangeWatch, which is kept
 * only when it could open; otherwise the object stays idle.
 */
#include "platform/pim/CallLogWatch.h"

#include "platform/pim/CallLog.h"

namespace platform::pim {

CallLogWatch::CallLogWatch(std::function<void()> onChange)
{
    const std::string file = CallLogFile();
    if (file.empty())
        return;
    auto watch = std::make_unique<ChangeWatch>(file, "calllog-watch",
                                               [onChange = std::move(onChange)](sqlite3 *) { onChange(); });
    if (!watch->IsReady())
        return;
    watch->Start();
    m_watch = std::move(watch);
}

CallLogWatch::~CallLogWatch() = default;

} // namespace platform::pim
