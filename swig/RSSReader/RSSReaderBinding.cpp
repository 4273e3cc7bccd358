// Script classes "RSSReader_API_YUNQ", "RSSReader_API_ZEV" and "RSSReader_Registry":
// the ticker readers over their three sources, owned by the script that made them.
#include "foundation/SwigBinding.h"
#include "services/rss/RSSReaderBase.h"
#include "services/rss/RSSReader_API.h"
#include "services/rss/RSSReader_API_ZEV.h"
#include "services/rss/RSSReader_Registry.h"
#include "swig/DependentEvent.h"
#include "swig/RSSReader/RSSReaderluabindings.h"

namespace Trelin::swig {

// The body is empty; a call to it brings this file and its three static registrations into the
// program.
void LinkRSSReaderBinding() {}

namespace {

using namespace lodrin::swig;
using namespace Qxv::Services::RSSReader;

template <class Reader>
int GetEnableRSS(lua_State *L)
{
    return Guard(L, [L]() -> int {
        Reader *self = SelfArg<Reader>(L);
        using Value = decltype(self->EnableRSS);
        // EnableRSS lies inside the reader, so the script gets a pointer to the member and not a
        // copy. The 1 makes the new value dependent on the reader at argument 1, which must
        // outlive it. Taking the descriptor from decltype keeps it in step with the member's
        // declared type.
        PushDependent(L, &self->EnableRSS, Type<Value>::descriptor, 1);
        return 1;
    });
}

// Registers one reader class when constructed. The three readers share this table, so a method or
// attribute added here appears on all of them, and every Reader must have the members it names.
template <class Reader>
struct ReaderClass {
    ReaderClass(const char *name, const char *pretty)
        : binding(RSSReaderModule(), {
              .name = name,
              .pretty = pretty,
              .constructor = Constructor<Reader>,
              .destructor = DeleteObject<Reader>,
              .methods = {
                  {"Init", Method<&Reader::Init>},
                  {"Start", Method<&Reader::Start>},
                  {"Stop", Method<&Reader::Stop>},
                  {"Launch", Method<&Reader::Launch>},
              },
              .attributes = {
                  {"EnableRSS", &GetEnableRSS<Reader>, nullptr},
                  {"onMessageInfoChange", DependentEvent<&Reader::onMessageInfoChange>, nullptr},
              },
              .scriptType = &Reader::s_pvSwigType,
          })
    {
    }
    ClassBinding<Reader> binding;
};

// The script name and the C++ source type differ here: RSSReader_API_YUNQ is the reader over
// RSSReader_API, while the other two carry the name of their source type.
const ReaderClass<RSSReaderBase<RSSReader_API>> s_yunq(
    "RSSReader_API_YUNQ", "Qxv::Services::RSSReader::RSSReaderBase<Qxv::Services::RSSReader::RSSReader_API > *");
const ReaderClass<RSSReaderBase<RSSReader_API_ZEV>> s_zev(
    "RSSReader_API_ZEV", "Qxv::Services::RSSReader::RSSReaderBase<Qxv::Services::RSSReader::RSSReader_API_ZEV > *");
const ReaderClass<RSSReaderBase<RSSReader_Registry>> s_registry(
    "RSSReader_Registry",
    "Qxv::Services::RSSReader::RSSReaderBase<Qxv::Services::RSSReader::RSSReader_Registry > *");

} // namespace

} // namespace Trelin::swig
