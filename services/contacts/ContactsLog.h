#pragma once
// The running application's log "Contacts", where the contact store and the
// contact records write their traces and warnings.
#include "foundation/IScopedLog.h"

#include <boost/intrusive_ptr.hpp>

#include <string_view>

namespace Trelin::services::contacts {

class ContactsLog {
public:
    // The log when it takes entries of this level (0 trace, 3 error), else null
    // (also without an application), so that callers build an entry only when
    // someone reads it.
    static boost::intrusive_ptr<Log::IScopedLog> At(int level);
    // Writes one entry when the log takes that level.
    static void Write(int level, std::u16string_view text);
};

} // namespace Trelin::services::contacts
