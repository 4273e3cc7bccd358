#pragma once
// One ticker entry as the ticker page shows it. Handed to script handlers as
// the reader's own record (not owned by the handler): the same object every
// time, holding the newest entry.
#include <cstdint>

#include "foundation/BString.h"
#include "foundation/EventArgument.h"

namespace Qxv::Services::RSSReader {

struct RSSInfo {
    Bstrlib::BString strTitle;
    Bstrlib::BString strDescription;
    Bstrlib::BString strOtherInfo;
    Bstrlib::BString strImagePath;
    std::int32_t nScrollSpeed = 0;
    std::int32_t IsRed = 0;
    std::int32_t iScrollTime = 0;

    static void *s_pvSwigType;
};

} // namespace Qxv::Services::RSSReader

namespace lodrin {

template <>
struct EventArgument<Qxv::Services::RSSReader::RSSInfo *> {
    static void Push(const LuaStateRecord &record, Qxv::Services::RSSReader::RSSInfo *info);
};

} // namespace lodrin
