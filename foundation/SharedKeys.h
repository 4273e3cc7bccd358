#pragma once
// Values the shell shares with the home-screen entry and with whatever writes
// start movies: the pair a close message must carry, the key of the ping reply
// and the key of the start movie's stamp. Each is a product setting under HKLM
// "Software\Qxv\Trelin" so that a device can be given its own; without the
// setting the fixed default holds, the same in every deliverable.
#include <array>
#include <cstdint>

namespace Trelin {

class SharedKeys {
public:
    // The home screen's key of the shell's item (HKLM), whose "Enabled" value says
    // whether the item is switched on. The plug-in and the favourites panel both read
    // it from here, so the two can never name the item differently.
    static constexpr char16_t kTodayItemKey[] = u"Software\\Microsoft\\Today\\Items\\Glidex 3D";

    static constexpr std::uint32_t kDefaultCloseGuardWParam = 0x7E1C105Eu;
    static constexpr std::uint32_t kDefaultCloseGuardLParam = 0x0C105E7Au;
    static constexpr std::uint32_t kDefaultPingKey = 0x5A3C96E1u;
    static constexpr std::array<std::uint8_t, 32> kDefaultStampKey = {
        0x3b, 0x91, 0xc4, 0x07, 0x5e, 0xa2, 0x68, 0xd3, 0x1f, 0x84, 0xe9, 0x26, 0x70, 0xbd, 0x4a, 0x15,
        0xc8, 0x33, 0x9e, 0x61, 0x0d, 0xf7, 0x52, 0xac, 0x87, 0x2b, 0xe0, 0x49, 0xb6, 0x14, 0x7f, 0xda};

    // "CloseGuardWParam", "CloseGuardLParam" (DWORD).
    static std::uint32_t CloseGuardWParam();
    static std::uint32_t CloseGuardLParam();
    // "PingKey" (DWORD).
    static std::uint32_t PingKey();
    // "StartMovieStampKey" (binary, exactly 32 bytes; any other size is ignored).
    static std::array<std::uint8_t, 32> StampKey();
};

} // namespace Trelin
