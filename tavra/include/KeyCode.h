/*
 * Keeps key names and numbers in one macro list, which is expanded here into an enum and can be
 * expanded again elsewhere with another KEY macro, so tables built from it agree. A new key needs
 * just one more KEY entry, and changing a name also changes its script constant.
 */
#pragma once
// Key numbers: the platform's virtual-key numbers for the ordinary keys, and the
// device's own keys from 224 (the swipe codes are what the host sends for flicks).
#include <cstdint>

// KEY(name, value) once per key code, in value order; the script constants are
// "KeyCode_" followed by the name.
#define TAVRA_KEY_CODES(KEY)                                                                                   \
    KEY(Backspace, 8) KEY(Tab, 9) KEY(Clear, 12) KEY(Return, 13) KEY(Shift, 16) KEY(Control, 17) KEY(Menu, 18) \
    KEY(Pause, 19) KEY(Capital, 20) KEY(Escape, 27) KEY(Space, 32) KEY(Prior, 33) KEY(Next, 34) KEY(Left, 37)  \
    KEY(Up, 38) KEY(Right, 39) KEY(Down, 40) KEY(Select, 41) KEY(Print, 42) KEY(Snapshot, 44) KEY(Insert, 45)  \
    KEY(Delete, 46) KEY(Help, 47) KEY(Zero, 48) KEY(One, 49) KEY(Two, 50) KEY(Three, 51) KEY(Four, 52)         \
    KEY(Five, 53) KEY(Six, 54) KEY(Seven, 55) KEY(Eight, 56) KEY(Nine, 57) KEY(A, 65) KEY(B, 66) KEY(C, 67)    \
    KEY(D, 68) KEY(E, 69) KEY(F, 70) KEY(G, 71) KEY(H, 72) KEY(I, 73) KEY(J, 74) KEY(K, 75) KEY(L, 76)         \
    KEY(M, 77) KEY(N, 78) KEY(O, 79) KEY(P, 80) KEY(Q, 81) KEY(R, 82) KEY(S, 83) KEY(T, 84) KEY(U, 85)         \
    KEY(V, 86) KEY(W, 87) KEY(X, 88) KEY(Y, 89) KEY(Z, 90) KEY(NumPad0, 96) KEY(NumPad1, 97) KEY(NumPad2, 98)  \
    KEY(NumPad3, 99) KEY(NumPad4, 100) KEY(NumPad5, 101) KEY(NumPad6, 102) KEY(NumPad7, 103) KEY(NumPad8, 104) \
    KEY(NumPad9, 105) KEY(Multiply, 106) KEY(Add, 107) KEY(Seperator, 108) KEY(Subtract, 109)                  \
    KEY(Decimal, 110) KEY(Divide, 111) KEY(F1, 112) KEY(F2, 113) KEY(F3, 114) KEY(F4, 115) KEY(F5, 116)        \
    KEY(F6, 117) KEY(F7, 118) KEY(F8, 119) KEY(F9, 120) KEY(F10, 121) KEY(F11, 122) KEY(F12, 123)              \
    KEY(F13, 124) KEY(F14, 125) KEY(F15, 126) KEY(F16, 127) KEY(F17, 128) KEY(F18, 129) KEY(F19, 130)          \
    KEY(F20, 131) KEY(F21, 132) KEY(F22, 133) KEY(F23, 134) KEY(F24, 135) KEY(NumLock, 144) KEY(Scroll, 145)   \
    KEY(LShift, 160) KEY(RShift, 161) KEY(LControl, 162) KEY(RControl, 163) KEY(LMenu, 164) KEY(RMenu, 165)    \
    KEY(Semicolon, 186) KEY(Equals, 187) KEY(Comma, 188) KEY(Minus, 189) KEY(Period, 190)                      \
    KEY(ForwardSlash, 191) KEY(Tilde, 192) KEY(OpenBracket, 219) KEY(BackSlash, 220) KEY(CloseBracket, 221)    \
    KEY(Quote, 222) KEY(Home, 224) KEY(Back, 225) KEY(Send, 226) KEY(End, 227) KEY(SwipeUp, 228)               \
    KEY(SwipeDown, 229) KEY(SwipeLeft, 230) KEY(SwipeRight, 231)

namespace tavra {

// Wrapping the enum scopes short names such as A, Left or Delete, which are written KeyCode::Left.
struct KeyCode {
// Turns KEY(Left, 37) into "Left = 37,"; the comma after the last entry is legal in an enum. The
// helper is undefined right after use, while the list itself stays available to includers.
#define TAVRA_KEY_CODE_ENUMERATOR(name, value) name = value,
    // The fixed uint32_t type matches Key::Code and can hold numbers that have no enumerator. The
    // values have gaps, such as 58 to 64, so don't loop over them or use them as dense indexes,
    // and give a switch a default case.
    enum Value : uint32_t { TAVRA_KEY_CODES(TAVRA_KEY_CODE_ENUMERATOR) };
#undef TAVRA_KEY_CODE_ENUMERATOR
};

} // namespace tavra
