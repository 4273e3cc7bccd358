/*
 * Hands a ticker record to Lua as a wrapped object that the script does not own.
 */
#include "services/rss/RSSInfo.h"

#include "foundation/SwigRuntime.h"

namespace Qxv::Services::RSSReader {

void *RSSInfo::s_pvSwigType = nullptr;

} // namespace Qxv::Services::RSSReader

namespace lodrin {

void EventArgument<Qxv::Services::RSSReader::RSSInfo *>::Push(const LuaStateRecord &record,
                                                               Qxv::Services::RSSReader::RSSInfo *info)
{
    using Qxv::Services::RSSReader::RSSInfo;
    // Without a registered type there is nothing to wrap the record with, so the handler receives
    // nil.
    if (!info || !RSSInfo::s_pvSwigType) {
        lua_pushnil(record.state);
        return;
    }
    swig::PushObject(record.state, info, static_cast<swig::TypeInfo *>(RSSInfo::s_pvSwigType), false);
}

} // namespace lodrin
