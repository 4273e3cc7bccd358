// The registry seed ("registry.txt" beside the registry file) is a text anyone
// can edit: lines that cannot be read are reported and skipped, what is read has
// the layout of its type, and a new registry made from any seed opens, holding
// the seed's last value where the seed put it.
#include "platform/registry/Database.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SeedFile.h"
#include "tests/fuzz/FuzzDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace reg = platform::registry;

bool Terminated(const std::vector<std::uint8_t> &data)
{
    return data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
}

void CheckLayout(const reg::SeedEntry &entry)
{
    if (entry.root != reg::Database::kLocalMachine && entry.root != reg::Database::kCurrentUser)
        std::abort();
    if (!entry.hasValue)
        return;
    switch (entry.type) {
    case reg::REG_DWORD:
        if (entry.data.size() != 4)
            std::abort();
        break;
    case reg::REG_SZ:
    case reg::REG_MULTI_SZ:
        if (!Terminated(entry.data))
            std::abort();
        break;
    case reg::REG_BINARY:
        break;
    default:
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<reg::SeedError> errors;
    const std::vector<reg::SeedEntry> entries = reg::ParseSeed(text, &errors);
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (entries.size() + errors.size() > lines)
        std::abort();
    for (const reg::SeedEntry &entry : entries)
        CheckLayout(entry);
    for (const reg::SeedError &error : errors) {
        if (error.line < 1 || static_cast<std::size_t>(error.line) > lines || error.message.empty())
            std::abort();
    }
    if (reg::ParseSeed(text, nullptr).size() != entries.size())
        std::abort();

    // Making a registry costs far more than parsing: only seeds that begin with a
    // comment line are also made into one.
    if (text.empty() || text.front() != '#')
        return 0;
    // The registry is made anew per input, in a folder of its own.
    const std::string &folder = fuzzdevice::Folder("registry_seed");
    for (const char *file : {"/registry.db", "/registry.db-wal", "/registry.db-shm", "/registry.db.lock"})
        std::filesystem::remove(folder + file);
    std::ofstream(folder + "/registry.txt", std::ios::binary).write(text.data(), std::streamsize(text.size()));
    reg::Registry registry(folder);
    if (!registry.IsOpen())
        std::abort();

    // The last value of the seed is the one its key holds.
    const reg::SeedEntry *last = nullptr;
    for (const reg::SeedEntry &entry : entries)
        last = entry.hasValue ? &entry : last;
    if (!last)
        return 0;
    const reg::Key root = last->root == reg::Database::kLocalMachine ? reg::Key::LocalMachine : reg::Key::CurrentUser;
    reg::Key key = reg::Key::Null;
    if (registry.OpenKey(root, last->path, reg::KEY_READ, key) != reg::ERROR_SUCCESS)
        std::abort();
    std::uint32_t type = 0, stored = 0;
    if (registry.QueryValue(key, last->name, &type, nullptr, &stored) != reg::ERROR_SUCCESS || type != last->type ||
        stored != last->data.size())
        std::abort();
    std::vector<std::uint8_t> bytes(stored + 1);
    if (registry.QueryValue(key, last->name, &type, bytes.data(), &stored) != reg::ERROR_SUCCESS ||
        !std::equal(last->data.begin(), last->data.end(), bytes.begin()))
        std::abort();
    registry.CloseKey(key);
    return 0;
}
