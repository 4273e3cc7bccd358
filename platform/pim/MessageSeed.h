#pragma once
// The first contents of a new message store, from "messages.txt" of the device
// root: one line per store or message, fields separated by tabs.
//   store    NAME  PROVIDER ("-" for none)
//   message  STORE  inbox|sent|outgoing|drafts  CLASS  SENDER  ADDRESS  SUBJECT
//            YYYY-MM-DD HH:MM (UTC)  0|1 (read)  TO  BODY
// BODY is empty, "plain:TEXT" (a backslash-n is a line end), or "mime:PATH" /
// "html:PATH" naming a file of the device root. Without store lines the store
// gets "SMS", "ActiveSync" and "Mail". Lines that do not fit are skipped.
#include <istream>
#include <string>

struct sqlite3;

namespace platform::pim {

// Files named by messages are read below root (none when it is empty).
void SeedMessageStore(sqlite3 *db, std::istream &in, const std::string &root);
// Seeds a store in memory: the number of messages it would hold, -1 when the
// store cannot be made. For checking seed texts.
int CountSeededMessages(std::istream &in);

} // namespace platform::pim
