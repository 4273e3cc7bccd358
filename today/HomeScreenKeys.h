/*
 * Holds constants only, so a change here reaches the including sources together. Registry paths
 * carry no root: the reading code passes HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE itself, and the
 * two groups must not be mixed up, since a path read under the wrong root would just yield the
 * caller's default. The spellings are agreed with other programs, so a changed one breaks the link
 * at run time without a compile error.
 */
#pragma once
// Names the shell's home-screen item shares with the shell, the activator and the
// components around them: registry keys and values, events, programs and windows.
#include "foundation/SharedKeys.h"

#include <cstdint>

namespace Trelin::Today {

// HKCU: the shell's settings key, where the item keeps its own.
inline constexpr char16_t kSettingsKey[] = u"Software\\Qxv\\Trelin";
inline constexpr char16_t kShowLogo[] = u"ShowLogo";
// The colours are DWORDs used as a COLORREF, with red in the lowest byte: 0x0000FF is red and
// 0xFF0000 is blue.
inline constexpr char16_t kBackGroundColor[] = u"BackGroundColor";
inline constexpr char16_t kNormalTextColor[] = u"NormalTextColor";
// The stored value has this spelling; under another one the setting would read as missing and the
// text would turn white.
inline constexpr char16_t kHilightTextColor[] = u"HilightTextColor";
inline constexpr char16_t kUseTodayWatermark[] = u"UseTodayWatermark";
inline constexpr char16_t kAutoLaunchToday[] = u"AutoLaunchToday";
inline constexpr char16_t kLastLaunch[] = u"LastLaunch";
inline constexpr char16_t kLaunchCounter[] = u"LaunchCounter";

// HKLM.
inline constexpr const char16_t *kItemKey = SharedKeys::kTodayItemKey;
inline constexpr char16_t kItemName[] = u"Glidex 3D";
inline constexpr char16_t kTodayKey[] = u"Software\\Microsoft\\Today";
inline constexpr char16_t kTodayItemsKey[] = u"Software\\Microsoft\\Today\\Items";
inline constexpr char16_t kShellKeysKey[] = u"Software\\Microsoft\\Shell\\Keys\\40C3";
inline constexpr char16_t kPhoneStateKey[] = u"System\\State\\Phone";
inline constexpr char16_t kRadioReadyState[] = u"Radio Ready State";
// A mask, not a value to compare with: 0x18 & 0x8 is non-zero and means ready, while 0x10 & 0x8 is
// 0.
inline constexpr uint32_t kRadioReadyBit = 0x8;
inline constexpr char16_t kDemoKey[] = u"Software\\Qxv\\Vidora";
inline constexpr char16_t kColdBootDemoPlayed[] = u"ColdBootDemoPlayed";
inline constexpr char16_t kBootedKey[] = u"SYSTEM\\Shell\\Booted";

// Events.
inline constexpr char16_t k3DStartEvent[] = u"Qxv_LTK_D3D_Start_Notification";
inline constexpr char16_t kRestartStartEvent[] = u"Qxv_A9_RESTART_START";
inline constexpr char16_t kRestartReadyEvent[] = u"Qxv_A9_RESTART_READY";
inline constexpr char16_t kRestartEndEvent[] = u"Qxv_A9_RESTART_END";
inline constexpr char16_t kShellApiReadyEvent[] = u"SYSTEM/ShellAPIReady";
inline constexpr char16_t kAllAwakeEvent[] = u"All_Awake";

// Programs and libraries.
inline constexpr char16_t kShellProgram[] = u"\\windows\\trelin.exe";
inline constexpr char16_t kActivatorProgram[] = u"\\windows\\TrelinActivateToday.exe";
inline constexpr char16_t kDemoProgram[] = u"\\windows\\vidora.exe";
inline constexpr char16_t kPhoneProgram[] = u"\\windows\\cprog.exe";
inline constexpr char16_t kDesktopLibrary[] = u"TrelinDesktop";
inline constexpr char16_t kLogoFile[] = u"launching_trelin.png";

// Windows.
inline constexpr char16_t kShellWindowClass[] = u"Trelin";
inline constexpr char16_t kItemWindowClass[] = u"F5AFB1F3-736E-40AB-8B19-343EF0C0FCA6";
inline constexpr char16_t kUpdateWindowClass[] = u"SSUpdate.MainWnd";

} // namespace Trelin::Today
