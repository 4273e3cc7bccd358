#pragma once
// The script runtime as the system's code sees it: Lua 5.1 (C++ build, so a script
// error unwinds C++ frames as an exception) with 16.16 numbers and UTF-16 strings
// at the boundary, and every allocation on the fast allocator.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace platform::script {

// A state on the fast allocator with base, package, string, math and table opened,
// confined to the device (ConfineToDevice).
lua_State *NewState();
// Closes a state from NewState (or any other state).
void Close(lua_State *L);

// lua_pcall for a call from native code into a script of a NewState state. A call
// that runs longer than the call time limit (its outermost call, in the state and
// every coroutine of it) is stopped: the script gets the error "<script>:<line>:
// the script ran for more than <n> ms and was stopped", raised again at each of its
// instructions until the call has returned, so no pcall of its own keeps it going.
// A native function the script called is not interrupted.
int PCall(lua_State *L, int arguments, int results, int handler);
// PCall that also tells whether the call had an effect beyond the scripts' own
// values: whether a native function it called (however deep, in a nested call
// too) noted one with NoteEffect. The bindings note every call that may change
// what the engine holds; reading an attribute or a const method notes nothing, nor
// does the Lua library. A state not made by NewState always answers true.
int PCallWatchingEffect(lua_State *L, int arguments, int results, int handler, bool &effect);
// Called by a native function that changed, or may have changed, something outside
// the scripts. Cheap: a flag of the state.
void NoteEffect(lua_State *L) noexcept;
// Whether an effect was noted since the running watched call began (true for a
// state not made by NewState); ForgetEffect takes the note back, for a native that
// knows what it called changed nothing (an attribute read).
bool EffectNoted(lua_State *L) noexcept;
void ForgetEffect(lua_State *L) noexcept;

// 5 seconds unless set (tests shorten it); process-wide.
void SetCallTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds CallTimeLimit();

// 16.16 raw value: 0x18000 arrives in the script as 1.5.
inline void PushFixed(lua_State *L, int32_t raw) { lua_pushnumber(L, raw / 65536.0); }
// Whole number: arrives as that number (the 16.16 value shifted left by 16).
inline void PushInteger(lua_State *L, int32_t value) { lua_pushnumber(L, value); }

// The conversions of a number already read, for any double including NaN and the
// infinities (the out-of-line forms handle what the inline ones do not).
int32_t FixedOfNumber(double number);
int32_t IntegerOfNumber(double number);

namespace detail {
// Below this many units of 1/65536 a double still has a bit for halves, so adding
// and taking away 1.5 * 2^52 rounds it to a whole number in the current rounding
// mode, exactly as nearbyint does, without a library call.
inline constexpr double kExactUnits = 0x1p51;
inline constexpr double kRoundingBias = 0x1.8p52;

inline int32_t Saturate32(int64_t value)
{
    if (value < INT32_MIN)
        return INT32_MIN;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}
} // namespace detail

// Numbers are read without a type test (anything else reads as 0), first rounded to
// the nearest 1/65536. ToFixed saturates to the 16.16 range; ToInteger then rounds
// down and saturates to 32 bits (2.75 -> 2, -0.5 -> -1, 70000 -> 70000).
// Both are on every numeric argument of a binding, so the common range is inline.
// The number forms serve callers that read the number themselves.
inline int32_t ToFixed(double number)
{
    const double units = number * 65536.0;
    if (units > -detail::kExactUnits && units < detail::kExactUnits)  // false for NaN
        return detail::Saturate32(static_cast<int64_t>((units + detail::kRoundingBias) - detail::kRoundingBias));
    return FixedOfNumber(number);
}

inline int32_t ToFixed(lua_State *L, int idx) { return ToFixed(lua_tonumber(L, idx)); }

inline int32_t ToInteger(double number)
{
    const double units = number * 65536.0;
    if (units > -detail::kExactUnits && units < detail::kExactUnits) {
        // Whole units; the arithmetic shift is the division by 65536 rounded down.
        const int64_t whole = static_cast<int64_t>((units + detail::kRoundingBias) - detail::kRoundingBias);
        return detail::Saturate32(whole >> 16);
    }
    return IntegerOfNumber(number);
}

inline int32_t ToInteger(lua_State *L, int idx) { return ToInteger(lua_tonumber(L, idx)); }

// Strings are UTF-8 inside scripts.
void PushString(lua_State *L, std::u16string_view text);
// False (and out untouched) when the value is neither a string nor a number.
// A number is converted on a copy, so the stack slot keeps its type.
bool ToString16(lua_State *L, int idx, std::u16string &out);

// Loads a chunk without running it (lua_load's result codes). Accepts UTF-16LE
// source with a byte-order mark, plain UTF-8 source, a standard Lua 5.1 chunk, and
// a precompiled chunk carrying the wide signature "\x1b\0L\0u\0a\0" in front.
int LoadBuffer(lua_State *L, const void *data, size_t bytes, const char *chunkName);

// Loads source text only (UTF-16LE with a byte-order mark, or UTF-8): a precompiled
// chunk of either form answers LUA_ERRSYNTAX with a message on the stack.
int LoadSource(lua_State *L, const void *data, size_t bytes, const char *chunkName);

// Keeps a state's scripts inside the device: dofile and loadfile take device paths,
// resolved inside the device root as require's are, and load source only; loadstring
// and load take source only; package.loadlib is gone. Precompiled chunks still come
// in through require and through LoadBuffer. NewState does this.
void ConfineToDevice(lua_State *L);

// Makes require() search package.path as the system writes it ("\Windows\Scripts\?.lua"):
// each template resolves inside the device root, without regard to case, and the
// file loads as LoadBuffer does. The C-library searchers are removed. NewState does
// this; call it again after reopening the package library.
void InstallModuleSearcher(lua_State *L);

// The allocator function every NewState state uses.
lua_Alloc Allocator();
// Whether p is a live block of the fast allocator (diagnostics and tests).
bool IsFastBlock(const void *p);

} // namespace platform::script

extern "C" {
// One pointer per state, shared by all of its coroutines.
void lua_setawesomedata(lua_State *L, void *data);
void *lua_getawesomedata(lua_State *L);

void *fast_malloc(size_t bytes);
void *fast_realloc(void *p, size_t bytes);
void fast_free(void *p);        // null is allowed
void fast_compact();            // returns freed memory to the system
}
