#pragma once
// What the registry-fed fuzz targets share: a private emulated phone (its root in
// memory where the machine has /dev/shm, so the registry's durable writes cost
// little), a UI dispatcher, and the input turned into registry values.
//
// An input is a run of records, each
//   [slot] [type] [length, 2 bytes little-endian] [length bytes of data]
// where the slot picks one of the target's (key, name) places, the type picks a
// registry type (strings most often, and now and then any number at all) and a
// length beyond the input's end takes what is left. Every other place is left
// without a value, so each input runs on the registry it names (whatever the
// previous input or the reader itself left there).
#include "foundation/CThreadDispatcher.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ThreadState.h"
#include "tests/fuzz/FuzzDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzregistry {

namespace reg = platform::registry;

struct Slot {
    reg::Key root;
    std::u16string key;
    std::u16string name;
};

// The phone the target's inputs run on (its device root), made on first use and
// kept, without the readers' debug lines.
inline const std::string &Device(std::string_view target)
{
    const std::string &root = fuzzdevice::Root(target);
    fuzzdevice::Quiet();
    return root;
}

inline TestUiDispatcher &Ui()
{
    static TestUiDispatcher ui;
    return ui;
}

// Ends an input with every block it made freed again: the registry's watches have
// read its writes and gone back to sleep, and what the registry kept of its reads
// is handed back. An input that leaves more blocks than it frees is run again and
// the whole heap scanned for a leak, which costs far more than the input.
inline void Settle()
{
    // The registry's thread, once the first watch has made it.
    static int watches = 0;
    if (watches == 0) {
        const std::vector<int> named = testsupport::ThreadsNamed("registry-watch");
        watches = named.empty() ? 0 : named.front();
    }
    // Asleep in its poll without a timeout, it has read every change made so far
    // (a write wakes it before the write returns); any other wait is within its work.
    testsupport::BlockedCall call;
    while (watches != 0 &&
           !(testsupport::WaitUntilBlockedIn(watches, call) && testsupport::IsPollWithoutTimeout(call))) {
        if (testsupport::ThreadEnded(watches))
            watches = 0;
    }
    platform::registry::Registry::ReleaseProcessMemory();
}

// Reads records from the front of an input; the rest is the target's own.
class Records {
public:
    Records(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool Next(std::uint8_t &slot, std::uint32_t &type, std::string_view &bytes)
    {
        if (m_size - m_at < 4)
            return false;
        static constexpr std::uint32_t kTypes[] = {reg::REG_SZ,     reg::REG_DWORD, reg::REG_SZ,
                                                   reg::REG_BINARY, reg::REG_EXPAND_SZ, reg::REG_MULTI_SZ,
                                                   reg::REG_NONE};
        slot = m_data[m_at];
        const std::uint8_t kind = m_data[m_at + 1];
        type = kind >= 0xF0 ? kind : kTypes[kind % std::size(kTypes)];
        std::size_t length = m_data[m_at + 2] | (std::size_t(m_data[m_at + 3]) << 8);
        m_at += 4;
        if (length > m_size - m_at)
            length = m_size - m_at;
        bytes = std::string_view(reinterpret_cast<const char *>(m_data + m_at), length);
        m_at += length;
        return true;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The places of one target; Write makes the registry hold what the input names.
class Places {
public:
    explicit Places(std::vector<Slot> slots) : m_slots(std::move(slots)), m_current(0x10000) {}

    const Slot &operator[](std::size_t i) const { return m_slots[i]; }

    // Each registry write is a durable transaction that wakes the registry's
    // watch thread: a place that already holds what the input names is left
    // as it is, so that consecutive inputs (mostly alike) cost only reads. What
    // the places hold is kept from the last input's writes, and read back only
    // when something (the reader, another process) has written since.
    void Write(const std::uint8_t *data, std::size_t size)
    {
        std::map<std::size_t, std::pair<std::uint32_t, std::string_view>> named;
        Records records(data, size);
        std::uint8_t slot = 0;
        std::uint32_t type = 0;
        std::string_view bytes;
        while (records.Next(slot, type, bytes))
            named.insert_or_assign(slot % m_slots.size(), std::make_pair(type, bytes));
        const std::shared_ptr<reg::Registry> registry = reg::Registry::Process();
        const std::uint64_t generation = registry ? registry->Generation() : 1;
        if ((generation & 1) != 0 || generation != m_generation)
            ReadBack();
        bool known = true; // a write refused leaves the place as it was: read back next time
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            const auto wanted = named.find(i);
            Held &held = m_held[i];
            if (wanted == named.end()) {
                if (held.present && !Delete(m_slots[i]))
                    known = false;
                held.present = false;
            } else if (!held.present || held.type != wanted->second.first || held.bytes != wanted->second.second) {
                if (!Set(m_slots[i], wanted->second.first, wanted->second.second))
                    known = false;
                held.Keep(wanted->second.first, wanted->second.second);
            }
        }
        m_generation = known && registry ? registry->Generation() : 1;
    }

    bool Set(const Slot &slot, std::uint32_t type, std::string_view bytes)
    {
        const reg::Key key = Opened(slot);
        return key != reg::Key::Null &&
               reg::SetValue(key, slot.name, type, reinterpret_cast<const std::uint8_t *>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size())) == reg::ERROR_SUCCESS;
    }

    bool Delete(const Slot &slot)
    {
        const reg::Key key = Opened(slot);
        return key != reg::Key::Null && reg::DeleteValue(key, slot.name) == reg::ERROR_SUCCESS;
    }

private:
    // The slot's key, made on first use and kept open: opening it anew for every
    // value would cost as much as the write.
    reg::Key Opened(const Slot &slot)
    {
        const auto name = std::make_pair(slot.root, slot.key);
        if (const auto found = m_keys.find(name); found != m_keys.end())
            return found->second;
        reg::Key key = reg::Key::Null;
        if (reg::CreateKey(slot.root, slot.key, key) != reg::ERROR_SUCCESS)
            key = reg::Key::Null;
        m_keys.emplace(name, key);
        return key;
    }

    // What every place holds now, read from the registry.
    void ReadBack()
    {
        m_held.resize(m_slots.size());
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            m_held[i].present = false;
            const reg::Key key = Opened(m_slots[i]);
            if (key == reg::Key::Null)
                continue;
            std::uint32_t type = 0;
            auto length = static_cast<std::uint32_t>(m_current.size());
            reg::Status status = reg::QueryValue(key, m_slots[i].name, &type, m_current.data(), &length);
            if (status == reg::ERROR_MORE_DATA) {
                // A value the reader left larger than any input names.
                m_current.resize(length);
                status = reg::QueryValue(key, m_slots[i].name, &type, m_current.data(), &length);
            }
            if (status == reg::ERROR_SUCCESS)
                m_held[i].Keep(type, std::string_view(reinterpret_cast<const char *>(m_current.data()), length));
        }
    }

    // A place's value as last known. Its bytes are copied into the memory it
    // already has: an input that allocates more than it frees is searched for a
    // leak, which costs far more than the input.
    struct Held {
        bool present = false;
        std::uint32_t type = 0;
        std::string bytes;
        void Keep(std::uint32_t newType, std::string_view newBytes)
        {
            present = true;
            type = newType;
            bytes.assign(newBytes);
        }
    };

    std::vector<Slot> m_slots;
    std::vector<std::uint8_t> m_current;
    std::vector<Held> m_held;
    std::uint64_t m_generation = 1; // the registry's generation after the last Write
    std::map<std::pair<reg::Key, std::u16string>, reg::Key> m_keys;
};

} // namespace fuzzregistry
