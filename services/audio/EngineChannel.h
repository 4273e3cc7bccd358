#pragma once
// The music engine's registry channel: where the engine publishes its state and
// the shell writes its commands, the engine's program and window, and the state
// as the shell sees it.
#include <cstddef>
#include <cstdint>

namespace Trelin::Services::AudioManager {

inline constexpr char16_t kEngineKey[] = u"\\Software\\Qxv\\Sonorel_Eng\\information";
inline constexpr char16_t kEngineProgram[] = u"\\Windows\\Sonorel_eng.exe";
inline constexpr char16_t kEngineParameter[] = u"minimize";
inline constexpr char16_t kEngineWindowClass[] = u"SONOREL_ENG";
inline constexpr char16_t kStoreClientProgram[] = u"\\Program Files\\bexlo\\bexlo.exe";

enum MP_STATUS : std::int32_t {
    MP_STATUS_UNKNOWN = 0,
    MP_STATUS_SEARCHING = 1,
    MP_STATUS_STOPPED = 2,
    MP_STATUS_PLAYING = 3,
    MP_STATUS_PAUSED = 4,
    MP_STATUS_NOMUSIC = 5,
    MP_STATUS_CLOSE = 6,
    MP_STATUS_READY = 7,
};

enum MP_REPEAT_STATUS : std::int32_t {
    MP_REPEAT_OFF = 0,
    MP_REPEAT_ON = 1,
    MP_REPEAT_ONE = 2,
};

// The engine's own "status" codes.
enum EngineStatus : std::uint32_t {
    ENGINE_NONE = 0,
    ENGINE_SEARCHING = 1,
    ENGINE_READY = 2,
    ENGINE_NOMUSIC = 3,
    ENGINE_PLAYING = 4,
    ENGINE_PAUSED = 5,
    ENGINE_STOPPED = 6,
    ENGINE_CLOSED = 7,
};

// "setting" bits.
inline constexpr std::uint32_t kSettingBit0 = 0x1;
inline constexpr std::uint32_t kSettingRepeatAll = 0x2;
inline constexpr std::uint32_t kSettingShuffle = 0x4;
inline constexpr std::uint32_t kSettingRepeatOne = 0x40;

// The engine status 1 to 7 as the shell sees it; false for any other value.
bool MapEngineStatus(std::uint32_t engineStatus, MP_STATUS &status);
MP_REPEAT_STATUS RepeatFromSetting(std::uint32_t setting);

// The highest volume a command may set; the engine's own scale.
inline constexpr std::uint32_t kMaxVolume = 100;
// A text argument longer than this (in UTF-16 units, without the terminator)
// does not fit the engine's path buffer and is refused.
inline constexpr std::size_t kMaxCommandText = 259;

} // namespace Trelin::Services::AudioManager
