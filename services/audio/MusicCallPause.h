#pragma once
// Music waits while a call is on, as on a phone: when a call comes in or goes out
// (the phone state's "Status", HKLM System\State\Phone, bits 16 and 17, whoever
// placed it) the music engine is paused if it plays, and played again once the
// call has ended, if it was this pause that stopped it and nobody has played or
// stopped it since. The engine is steered as the home page steers it
// (PlayerController). One per service registry, made with the application; UI
// thread.
#include <cstdint>
#include <memory>

#include "foundation/RegistryKey.h"
#include "services/machine_status/registryvalue/RegistryValue.h"

namespace Trelin::Services::AudioManager {

class MusicCallPause {
public:
    // The one of the service registry in force, made (and following calls) on first use.
    static MusicCallPause &Follow();

    MusicCallPause();
    ~MusicCallPause();
    MusicCallPause(const MusicCallPause &) = delete;
    MusicCallPause &operator=(const MusicCallPause &) = delete;

private:
    void OnPhoneChanged();

    std::shared_ptr<RegistryKey> m_phone;
    RegistryValue<std::uint32_t> m_status;
    bool m_callOn = false;
    bool m_holding = false;
};

} // namespace Trelin::Services::AudioManager
