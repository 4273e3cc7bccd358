#pragma once
// One opened message store: the session it was opened through and its entry
// identifier. Shared by the database, its query results and their messages.
#include <memory>

#include "foundation/BString.h"
#include "platform/pim/MessageStore.h"

namespace Trelin::database {

struct MailStore {
    std::shared_ptr<platform::pim::MessageSession> session;
    platform::pim::EntryId id;
    Bstrlib::BString name;
};

} // namespace Trelin::database
