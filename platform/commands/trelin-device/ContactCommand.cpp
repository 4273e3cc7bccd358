/*
 * Adds a contact to the store or deletes one by its id. The store is opened before the action word
 * is examined, so a store that cannot be opened is reported first, even for a misspelt action. An
 * add collects all its pairs before the single Save, so one bad pair ends the command with nothing
 * saved.
 */
#include "platform/commands/trelin-device/CommandArguments.h"
#include "platform/commands/trelin-device/DeviceCommand.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/text/Utf.h"

#include <iostream>
#include <stdexcept>

namespace {

// contact add FIELD=VALUE...: text fields by the store's names, QxvFavorite=0|1.
int Contact(const std::vector<std::string> &args)
{
    trelin_device::ExpectCount(args, 2, 64, "contact add FIELD=VALUE... | contact delete OID");
    std::string error;
    auto store = platform::pim::ContactStore::Open(error);
    if (!store)
        throw std::runtime_error(error);
    if (args[0] == "delete") {
        // The count check at the top is wide enough for add; delete takes exactly one id.
        trelin_device::ExpectCount(args, 2, 2, "contact delete OID");
        const auto oid = std::int32_t(trelin_device::ParseNumber(args[1], 0x7FFFFFFF, "the object id"));
        return trelin_device::Done(store->Delete(oid) >= 0);
    }
    if (args[0] != "add")
        throw std::invalid_argument("unknown contact action \"" + args[0] + "\"");
    std::vector<std::pair<int, platform::pim::PropertyValue>> values;
    for (size_t i = 1; i < args.size(); ++i) {
        // The first equals sign splits the pair, so a value may hold more of them.
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument("expected FIELD=VALUE, not \"" + args[i] + "\"");
        const std::string name = args[i].substr(0, eq);
        const int field = platform::pim::FieldIndex(platform::text::FromUtf8(name));
        // An index of 0 or below counts as no such field; the empty column name then falls into
        // the refusal below.
        const std::string column = field > 0 ? platform::pim::FieldColumn(field) : "";
        if (column.empty() || column == "Picture" || column == "Birthday" || column == "Anniversary" ||
            column == "QxvFavoriteNumber")
            throw std::invalid_argument("no text field \"" + name + "\"");
        if (column == "QxvFavorite")
            values.emplace_back(field, platform::pim::PropertyValue::Integer(trelin_device::ParseSwitch(args[i].substr(eq + 1), "1", "0")));
        else
            values.emplace_back(field, platform::pim::PropertyValue::Text(platform::text::FromUtf8(args[i].substr(eq + 1))));
    }
    // Save gets 0 because a new contact has no id yet; afterwards oid is printed as the contact's
    // id.
    std::int32_t oid = 0;
    const bool saved = store->Save(oid, values) >= 0;
    if (saved)
        std::cout << oid << "\n";
    return trelin_device::Done(saved);
}

} // namespace

TRELIN_DEVICE_COMMAND("contact", "add FIELD=VALUE... | delete OID  add a contact (prints its id) or delete one", Contact);
