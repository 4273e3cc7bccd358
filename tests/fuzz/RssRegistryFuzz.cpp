// The ticker entry an outside program leaves in the registry: whatever types and
// bytes its values hold, the reader takes texts without their terminators and
// within the registry's string limit, or leaves the field empty.
#include "services/rss/RSSInfo.h"
#include "services/rss/RSSReader_Registry.h"
#include "services/rss/TickerKeys.h"
#include "tests/fuzz/RegistryInput.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzregistry::reg::Key;

bool Plain(const Bstrlib::BString &text)
{
    // The registry's reads give at most 4,095 units, none of them a terminator.
    return text.length() < 4096 && text.view().find(u'\0') == std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace Qxv::Services::RSSReader;
    fuzzregistry::Device("rss_registry");
    fuzzregistry::Ui();
    // The program key's "launch" is left out: it names a program that Init starts.
    static fuzzregistry::Places places({
        {Key::CurrentUser, kNuvexMessageKey, u"Title"},
        {Key::CurrentUser, kNuvexMessageKey, u"Description"},
        {Key::CurrentUser, kNuvexMessageKey, u"DateTime"},
        {Key::CurrentUser, kNuvexMessageKey, u"Image"},
        {Key::CurrentUser, kNuvexMessageKey, u"Channel"},
        {Key::CurrentUser, kNuvexMessageKey, u"Id"},
        {Key::CurrentUser, kNuvexMessageKey, u"Enable"},
    });
    places.Write(data, size);

    RSSInfo info;
    RSSReader_Registry reader;
    int changes = 0;
    struct Counter {
        int *count;
        void On() { ++*count; }
    } counter{&changes};
    reader.changed.Connect(&counter, &Counter::On);
    reader.Init(info);
    reader.changed.Disconnect(&counter, &Counter::On);

    if (!Plain(info.strTitle) || !Plain(info.strOtherInfo) || !Plain(info.strImagePath) ||
        info.strDescription.length() >= 2 * 4096 ||
        info.strDescription.view().find(u'\0') != std::u16string_view::npos)
        std::abort();
    // An entry is announced exactly when it has a text to show.
    if (changes != (info.strDescription.length() != 0 ? 1 : 0))
        std::abort();
    return 0;
}
