#pragma once
// The log "Contacts", where the contact store and the contact records write their
// traces and warnings. Whoever owns the logs (the application) hands its source in
// when it is made and takes it back when it ends; without one nothing is written.
#include "foundation/IScopedLog.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <string_view>

namespace Trelin::services::contacts {

class ContactsLog {
public:
    // Gives the log as it is now (trace targets can change while the shell runs).
    using Source = std::function<boost::intrusive_ptr<Log::IScopedLog>()>;

    // Replaces the source; the owner is whoever hands it in.
    static void Attach(const void *owner, Source source);
    // Drops the source when it is still that owner's (a newer owner keeps its own).
    static void Detach(const void *owner);

    // The log when it takes entries of this level (0 trace, 3 error), else null
    // (also without a source), so that callers build an entry only when someone
    // reads it.
    static boost::intrusive_ptr<Log::IScopedLog> At(int level);
    // Writes one entry when the log takes that level.
    static void Write(int level, std::u16string_view text);
};

} // namespace Trelin::services::contacts
