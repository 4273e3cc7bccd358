#pragma once
// The shell's own pages, from its configuration document: one item per page of the
// first page group, titled in the user's language through the page's preview
// movie, whose library the shell's root movie learns so that pages can show it.
#include "services/launcher/TrelinItem.h"

#include <vector>

namespace tavra {
class Movie;
}

namespace Qxv::Services::Launcher {

class TrelinBuilder {
public:
    static constexpr const char16_t *kDocument = u"Trelin.xml";

    // Replaces the list with the document's pages; false (list unchanged) when the
    // document or a preview cannot be read.
    static bool Read(const Bstrlib::BString &documentName, std::vector<TrelinItem> &items);

    // The title as shown: "[[key]]" is the key's text in the movie's locale.
    static Bstrlib::BString LocalizeTitle(const Bstrlib::BString &title, tavra::Movie *movie);
};

} // namespace Qxv::Services::Launcher
