// The seed text of a new contact store comes from the device content: any
// bytes give contacts whose fields are the store's own, each set once, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactSeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    // Pictures are not read from disk here: a path starting with "ok" gives a few bytes.
    auto picture = [](const std::string &path) -> std::optional<std::vector<std::uint8_t>> {
        if (path.rfind("ok", 0) == 0)
            return std::vector<std::uint8_t>(16, 0x42);
        return std::nullopt;
    };
    platform::pim::ReadContactSeed(in, picture, [](platform::pim::SeedContact &&contact) {
        if (contact.empty())
            std::abort();
        std::set<int> fields;
        for (const auto &[field, value] : contact) {
            if (field <= platform::pim::kObjectIdField || field >= platform::pim::FieldCount())
                std::abort();
            if (!fields.insert(field).second)
                std::abort();
            if (value.text.size() > platform::pim::kMaxContactSeedLine)
                std::abort();
        }
    });
    return 0;
}
