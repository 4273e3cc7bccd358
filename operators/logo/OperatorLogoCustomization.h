#pragma once
// The logo of the operator whose SIM is in the phone: logos are configured per
// operator code (the subscriber identity's first five characters) under HKLM
// "Software\Qxv\Trelin\OperatorLogo\<code>" "Logo". Init reads the identity over
// the radio and answers through OnLoadLogoComplete, always on the UI thread,
// with the logo's path or "" when there is none; once asked, it answers again
// whenever the SIM changes, so that what shows the logo follows the SIM.
#include <cstdint>
#include <memory>

#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/RegistryKey.h"
#include "operators/logo/CRil.h"
#include "platform/registry/RegistryTypes.h"
#include "services/machine_status/registryvalue/RegistryValue.h"

namespace Qxv::Services::CRIL {

class OperatorLogoCustomization {
public:
    static constexpr const char16_t *kLogoKey = u"Software\\Qxv\\Trelin\\OperatorLogo";

    // Throws std::exception when no UI dispatcher is registered.
    OperatorLogoCustomization();
    ~OperatorLogoCustomization();
    OperatorLogoCustomization(const OperatorLogoCustomization &) = delete;
    OperatorLogoCustomization &operator=(const OperatorLogoCustomization &) = delete;

    void Init();
    // The configured logo of an operator code when its file exists, else "".
    static Bstrlib::BString GetLogoPath(const Bstrlib::BString &code);
    // The radio reader of the latest Init (null before, or when none was needed).
    const CRil *GetReader() const { return m_reader.get(); }

    lodrin::event<void(Bstrlib::BString)> OnLoadLogoComplete;

private:
    // Hears one lookup's identity on the radio thread.
    struct Relay {
        OperatorLogoCustomization *owner;
        std::uint64_t lookup;
        void OnIdentity(Bstrlib::BString identity);
    };
    void PostAnswer(std::uint64_t lookup, Bstrlib::BString path);

    std::uint32_t m_dispatchId;
    // The number of the latest Init: an answer of an earlier one is ignored. A
    // number, not the reader's address, which a later reader may be given again.
    std::uint64_t m_lookup = 0;
    // The relay outlives its reader (declared before it, so destroyed after).
    std::unique_ptr<Relay> m_relay;
    std::shared_ptr<CRil> m_reader;
    std::shared_ptr<RegistryKey> m_key;
    // The SIM's identity, watched from the first Init on.
    platform::registry::Notification m_simWatch = 0;

public:
    Trelin::Services::RegistryValue<std::uint32_t> EnableOperatorName;

    static void *s_pvSwigType;
};

} // namespace Qxv::Services::CRIL
