// Script class "RSSInfo": the reader's newest entry; writing a field changes the
// reader's record. Numbers cross as whole numbers.
#include "foundation/SwigBinding.h"
#include "services/rss/RSSInfo.h"
#include "swig/RSSReader/RSSReaderluabindings.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

void LinkRSSInfoBinding() {}

namespace {

using namespace lodrin::swig;
using Qxv::Services::RSSReader::RSSInfo;

// The field is a template argument, so each number field gets a plain lua_CFunction of its own
// that fits the attribute table.
template <std::int32_t RSSInfo::*Field>
int GetNumber(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushInteger16(L, SelfArg<RSSInfo>(L)->*Field);
        return 1;
    });
}

template <std::int32_t RSSInfo::*Field>
int SetNumber(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // For info.nScrollSpeed = 3 the record is argument 1 and the 3 is argument 2. The right
        // side of an assignment is evaluated first, so the value is converted before SelfArg reads
        // the record.
        SelfArg<RSSInfo>(L)->*Field = platform::script::ToInteger(L, 2);
        return 0;
    });
}

// The text fields use the general field wrappers, the int32 fields the pair above. IsRed is one of
// those numbers, not a boolean: Lua counts 0 as true, so a script must compare it with 0 instead
// of testing it directly.
const ClassBinding<RSSInfo> s_info(RSSReaderModule(), {
    .name = "RSSInfo",
    .pretty = "Qxv::Services::RSSReader::RSSInfo *",
    .destructor = DeleteObject<RSSInfo>,
    .attributes = {
        {"strTitle", FieldGet<&RSSInfo::strTitle>, FieldSet<&RSSInfo::strTitle>},
        {"strDescription", FieldGet<&RSSInfo::strDescription>, FieldSet<&RSSInfo::strDescription>},
        {"strOtherInfo", FieldGet<&RSSInfo::strOtherInfo>, FieldSet<&RSSInfo::strOtherInfo>},
        {"strImagePath", FieldGet<&RSSInfo::strImagePath>, FieldSet<&RSSInfo::strImagePath>},
        {"nScrollSpeed", &GetNumber<&RSSInfo::nScrollSpeed>, &SetNumber<&RSSInfo::nScrollSpeed>},
        {"IsRed", &GetNumber<&RSSInfo::IsRed>, &SetNumber<&RSSInfo::IsRed>},
        {"iScrollTime", &GetNumber<&RSSInfo::iScrollTime>, &SetNumber<&RSSInfo::iScrollTime>},
    },
    .scriptType = &RSSInfo::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
