#pragma once
// A registry key by root and path: opened for reading on first use, created
// when written, flushed after every write. Failures are reported as false;
// outputs are written only on success. One object is used by one thread at a
// time.
#include <cstdint>

#include "foundation/BString.h"
#include "foundation/BinaryRegistryData.h"
#include "platform/registry/RegistryTypes.h"

class RegistryKey {
public:
    using RootKey = platform::registry::Key;

    RegistryKey(RootKey root, Bstrlib::BString subKey);
    virtual ~RegistryKey();
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    // Opens the key for reading. A failed open is not tried again unless forced.
    bool Open(bool force = false);
    // Creates the key (or opens it when it exists).
    bool Create();

    bool GetDWORD(Bstrlib::BString name, std::uint32_t &value);
    // Values of up to 4,095 characters.
    bool GetString(Bstrlib::BString name, Bstrlib::BString &value);
    // Only a non-empty REG_BINARY value is read.
    bool GetBinary(Bstrlib::BString name, BinaryRegistryData &value);
    bool ValueExists(Bstrlib::BString name);

    bool SetDWORD(Bstrlib::BString name, std::uint32_t value);
    bool SetString(Bstrlib::BString name, const Bstrlib::BString &value);
    // Only rewrites an existing, non-empty REG_BINARY value.
    bool SetBinary(Bstrlib::BString name, const BinaryRegistryData &value);
    // True when the value is gone, also when there was none.
    bool DeleteValue(Bstrlib::BString name);

    RootKey GetRootKey() const noexcept { return m_root; }
    const Bstrlib::BString &GetSubKey() const noexcept { return m_subKey; }
    bool IsOpen() const noexcept { return m_key != RootKey::Null; }

private:
    // For the writes: open, else create.
    bool OpenForWrite();

    RootKey m_root;
    bool m_openAttempted = false;
    RootKey m_key = RootKey::Null;
    Bstrlib::BString m_subKey;
};
