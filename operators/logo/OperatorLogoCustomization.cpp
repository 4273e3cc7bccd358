#include "operators/logo/OperatorLogoCustomization.h"

#include "foundation/CThreadDispatcher.h"
#include "foundation/DebugPrint.h"
#include "platform/fs/FileAttributes.h"
#include "platform/phone/SimIdentity.h"
#include "platform/registry/RegistryApi.h"
#include "services/machine_status/registryvalue/PlainConversions.h"

#include <string>

namespace Qxv::Services::CRIL {

void *OperatorLogoCustomization::s_pvSwigType = nullptr;

namespace {

namespace reg = platform::registry;

// Whether the logo key holds at least one operator's subkey.
bool HasOperatorSubkeys()
{
    reg::Key key = reg::Key::Null;
    if (reg::OpenKey(reg::Key::LocalMachine, OperatorLogoCustomization::kLogoKey, reg::KEY_READ, key) !=
        reg::ERROR_SUCCESS)
        return false;
    std::u16string name;
    const bool any = reg::EnumKey(key, 0, name) == reg::ERROR_SUCCESS;
    reg::CloseKey(key);
    return any;
}

} // namespace

OperatorLogoCustomization::OperatorLogoCustomization()
    : m_dispatchId(CThreadDispatcher::Current()->NewDispatchId()),
      m_key(std::make_shared<RegistryKey>(RegistryKey::RootKey::LocalMachine, kLogoKey)),
      EnableOperatorName(m_key, u"EnableOperatorName", &Trelin::Services::RawDword,
                         &Trelin::Services::ReplaceRawDword)
{
}

OperatorLogoCustomization::~OperatorLogoCustomization()
{
    // No SIM change calls in after this.
    if (m_simWatch)
        reg::CloseNotification(m_simWatch);
    // The reader goes first: it waits for a radio callback in flight, so nothing is
    // posted for this object after its entries are cancelled.
    m_reader.reset();
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->CancelAll(m_dispatchId);
}

void OperatorLogoCustomization::Init()
{
    if (!m_simWatch)
        m_simWatch = platform::phone::WatchSimValue(platform::phone::SimValue::Imsi, [this] {
            if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
                dispatcher->Post(m_dispatchId, [this] { Init(); });
        });
    m_key->Open(true);
    const std::uint64_t lookup = ++m_lookup;
    if (!HasOperatorSubkeys()) {
        m_reader.reset();
        PostAnswer(lookup, Bstrlib::BString());
        return;
    }
    m_reader.reset();
    auto reader = std::make_shared<CRil>();
    m_relay = std::make_unique<Relay>(Relay{this, lookup});
    reader->OnIdentity.Connect(m_relay.get(), &Relay::OnIdentity);
    m_reader = reader;
    switch (reader->Start()) {
    case CRil::StartResult::Requested:
    case CRil::StartResult::Refused:  // the debug line says so; no answer comes
        break;
    case CRil::StartResult::NoRadio:
        // Without a radio no identity can come: answer "no logo" rather than never.
        PostAnswer(lookup, Bstrlib::BString());
        break;
    }
}

// Radio thread: touches only its own relay and the dispatcher.
void OperatorLogoCustomization::Relay::OnIdentity(Bstrlib::BString identity)
{
    owner->PostAnswer(lookup, GetLogoPath(identity));
}

void OperatorLogoCustomization::PostAnswer(std::uint64_t lookup, Bstrlib::BString path)
{
    CThreadDispatcher *dispatcher = CThreadDispatcher::Find();
    if (!dispatcher)
        return;
    // Only the latest lookup answers: one replaced meanwhile is ignored.
    dispatcher->Post(m_dispatchId, [this, lookup, path = std::move(path)] {
        if (m_lookup == lookup)
            OnLoadLogoComplete.invoke(path);
    });
}

Bstrlib::BString OperatorLogoCustomization::GetLogoPath(const Bstrlib::BString &code)
{
    const std::u16string shown(code.view());
    DebugPrintKernel(u"\t\tOperatorLogoCustomization : GetLogoPath\t\t: (%s)\r\n", shown.c_str());
    if (code.length() == 0)
        return Bstrlib::BString();
    RegistryKey key(RegistryKey::RootKey::LocalMachine, Bstrlib::BString(kLogoKey) + u"\\" + code);
    Bstrlib::BString path;
    if (!key.Open() || !key.GetString(u"Logo", path) || path.length() == 0)
        return Bstrlib::BString();
    if (platform::fs::GetFileAttributes(path.view()) == platform::fs::INVALID_FILE_ATTRIBUTES)
        return Bstrlib::BString();
    DebugPrintKernel(u"\t\tOperatorLogoCustomization : strLogoPath\t\t: (%s)\r\n", static_cast<const char16_t *>(path));
    return path;
}

} // namespace Qxv::Services::CRIL
