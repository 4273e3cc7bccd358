/*
 * Decides whether a body needs inflating by comparing its Content-Encoding with each listed name;
 * a missing header counts as no.
 */
#include "services/http/RequestPolicy.h"

#include <algorithm>

namespace Trelin::Services::HTTP {

bool RequestPolicy::Inflates(const std::optional<Bstrlib::BString> &encoding) const
{
    return encoding && std::any_of(inflated.begin(), inflated.end(), [&](const std::u16string &name) {
               return encoding->caselessEqual(Bstrlib::BString(name));
           });
}

} // namespace Trelin::Services::HTTP
