/*
 * Reads, writes and deletes the values of one registry key through a single handle kept in m_key.
 * Reads go through Open and give up when that fails, while writes go through OpenForWrite, which
 * falls back to Create. Once a handle is held, by either route, it serves the later calls until
 * the destructor closes it.
 */
#include "foundation/RegistryKey.h"

#include <memory>

#include "platform/registry/RegistryApi.h"

namespace reg = platform::registry;

namespace {

// Counts char16_t units with the terminating null, hence 4,096 for 4,095 characters.
constexpr std::uint32_t kStringCapacity = 4096;

} // namespace

RegistryKey::RegistryKey(RootKey root, Bstrlib::BString subKey) : m_root(root), m_subKey(std::move(subKey)) {}

RegistryKey::~RegistryKey()
{
    // Any held handle is closed, also one that Create produced without an
    // earlier open attempt.
    if (m_key != RootKey::Null) {
        reg::CloseKey(m_key);
        m_key = RootKey::Null;
    }
    m_openAttempted = false;
}

bool RegistryKey::Open(bool force)
{
    if (m_key != RootKey::Null)
        return true;
    // The handle is tested before this, so a key made by Create after a failed open still counts
    // as open.
    if (m_openAttempted && !force)
        return false;
    m_openAttempted = true;
    return reg::OpenKey(m_root, m_subKey.view(), reg::KEY_READ, m_key) == reg::ERROR_SUCCESS;
}

bool RegistryKey::Create()
{
    // Already open: creating would only orphan the handle we hold.
    if (m_key != RootKey::Null)
        return true;
    return reg::CreateKey(m_root, m_subKey.view(), m_key) == reg::ERROR_SUCCESS;
}

bool RegistryKey::OpenForWrite()
{
    // A remembered failure makes Open return false at once; Create can then still reach a key that
    // has appeared since.
    return Open() || Create();
}

bool RegistryKey::GetDWORD(Bstrlib::BString name, std::uint32_t &value)
{
    if (!Open())
        return false;
    std::uint32_t read = 0;
    if (reg::GetDWORD(m_key, u"", name.view(), read) != reg::ERROR_SUCCESS)
        return false;
    value = read;
    return true;
}

bool RegistryKey::GetString(Bstrlib::BString name, Bstrlib::BString &value)
{
    if (!Open())
        return false;
    std::unique_ptr<char16_t[]> buffer(new char16_t[kStringCapacity]);
    if (reg::GetString(m_key, u"", name.view(), buffer.get(), kStringCapacity) != reg::ERROR_SUCCESS)
        return false;
    value = buffer.get();
    return true;
}

bool RegistryKey::GetBinary(Bstrlib::BString name, BinaryRegistryData &value)
{
    if (!Open())
        return false;
    std::uint32_t type = 0, size = 0;
    if (reg::QueryValue(m_key, name.view(), &type, nullptr, &size) != reg::ERROR_SUCCESS || type != reg::REG_BINARY ||
        size == 0)
        return false;
    // Read into a block of our own: the output changes only when the read succeeds.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    std::uint32_t read = size;
    // Type and size are checked again because the value may change between the two queries: if 32
    // bytes were announced and 16 arrive, the read fails.
    if (reg::QueryValue(m_key, name.view(), &type, block.get(), &read) != reg::ERROR_SUCCESS ||
        type != reg::REG_BINARY || read != size)
        return false;
    value.Assign(std::move(block), size);
    return true;
}

bool RegistryKey::ValueExists(Bstrlib::BString name)
{
    if (!Open())
        return false;
    // No type or data is asked for, so a value of any type counts.
    return reg::QueryValue(m_key, name.view(), nullptr, nullptr, nullptr) == reg::ERROR_SUCCESS;
}

bool RegistryKey::SetDWORD(Bstrlib::BString name, std::uint32_t value)
{
    if (!OpenForWrite())
        return false;
    if (reg::SetDWORD(m_key, u"", name.view(), value) != reg::ERROR_SUCCESS)
        return false;
    // The result covers the flush too: false can mean that the value was set but not flushed.
    return reg::FlushKey(m_key) == reg::ERROR_SUCCESS;
}

bool RegistryKey::SetString(Bstrlib::BString name, const Bstrlib::BString &value)
{
    if (!OpenForWrite())
        return false;
    if (reg::SetString(m_key, u"", name.view(), value.view()) != reg::ERROR_SUCCESS)
        return false;
    return reg::FlushKey(m_key) == reg::ERROR_SUCCESS;
}

bool RegistryKey::SetBinary(Bstrlib::BString name, const BinaryRegistryData &value)
{
    if (!OpenForWrite())
        return false;
    std::uint32_t type = 0, size = 0;
    // The old value's type and size only decide whether writing is allowed; the new data may have
    // a different length.
    if (reg::QueryValue(m_key, name.view(), &type, nullptr, &size) != reg::ERROR_SUCCESS || type != reg::REG_BINARY ||
        size == 0)
        return false;
    if (reg::SetValue(m_key, name.view(), reg::REG_BINARY, value.GetData(), value.GetSize()) != reg::ERROR_SUCCESS)
        return false;
    return reg::FlushKey(m_key) == reg::ERROR_SUCCESS;
}

// Opens by force, since a key missing at an earlier attempt may exist by now and hold the value.
bool RegistryKey::DeleteValue(Bstrlib::BString name)
{
    // No key: no value either, and nothing to make.
    if (!Open(true))
        return true;
    const reg::Status deleted = reg::DeleteValue(m_key, name.view());
    // Nothing was removed, so there is nothing to flush.
    if (deleted == reg::ERROR_FILE_NOT_FOUND)
        return true;
    if (deleted != reg::ERROR_SUCCESS)
        return false;
    return reg::FlushKey(m_key) == reg::ERROR_SUCCESS;
}
