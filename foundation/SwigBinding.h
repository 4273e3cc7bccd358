#pragma once
// Binding tables: one declarative table per bound class, from which the compiler
// generates one lua_CFunction per method, attribute accessor and constructor.
//
// Example, in a binding file of its own (tavra/swig/ElapsedTimerBinding.cpp):
//
//   #include "foundation/SwigBinding.h"
//   #include "tavra/swig/tavraluabindings.h"
//
//   namespace {
//   using namespace lodrin::swig;
//   using tavra::ElapsedTimer;
//
//   const ClassBinding<ElapsedTimer> s_elapsedTimer(tavra::swig::EngineModule(), {
//       .name = "ElapsedTimer",
//       .pretty = "tavra::ElapsedTimer *",
//       .constructor = Constructor<ElapsedTimer>,          // or Overloads<"new_X", New<X>, New<X, int>>
//       .destructor = DeleteObject<ElapsedTimer>,
//       .methods = {
//           {"Reset", Method<&ElapsedTimer::Reset>},
//           {"GetTime", Method<&ElapsedTimer::GetTime>},
//           {"GetCount", Query<&ICollection::GetCount>},        // not const, yet only reads: no frame
//           {"__setitem", Element<&Vector::SetItem>},          // std::out_of_range -> "SWIG_IndexError:..."
//           {"GetItem", Dependent<&Collection::GetItem>},       // keeps the collection alive
//           {"SetLayout", Adopting<&View::SetLayout>},           // the view owns the layout now
//           {"Rescale", Overloads<"Image_Rescale", Over<&Image::RescaleA>, Over<&Image::RescaleB>>},
//       },
//       .attributes = {
//           {"x", Method<&Vector3::GetX>, Method<&Vector3::SetX>},   // same wrappers as the methods
//           {"Type", Method<&Asset::GetType>, nullptr},              // null setter: read-only
//           {"y", FieldGet<&Vector3::y>, FieldSet<&Vector3::y>},
//       },
//       .bases = {Base<ElapsedTimer, SomeBase>("tavra::SomeBase *")},
//       .scriptType = &ElapsedTimer::s_pvSwigType,
//   });
//   const FunctionBinding s_create(tavra::swig::EngineModule(), "Language_Create", Function<&Language::Create>);
//   const ConstantBinding s_constants(tavra::swig::EngineModule(), {{"URLType_Empty", 0}, {"URLType_File", 2}});
//   } // namespace
//
// A type that a module uses but binds elsewhere (another module's class, or a plain
// type such as int * for dependent values) is declared: TypeDeclaration<T>(module, "int *").
// Argument and result conversions follow the runtime's conventions (16.16 numbers,
// UTF-16 strings, bound classes as typed values); a type converts specially when
// ValueConvert<T> is specialised with Get(L, idx) and Push(L, value).
// Results: pointers and references become values the script does not own (nil for
// null), objects returned by value become owned copies. Overloads choose by argument
// count only; a choice by argument types is a hand-written lua_CFunction that uses
// the same helpers (Arg, SelfArg, ConvertPointer, RaiseNoMatch) inside Guard.
// A native exception leaves a wrapper as a script error carrying its text.
#include "foundation/BString.h"
#include "foundation/Fixed.h"
#include "foundation/SwigModule.h"
#include "foundation/SwigRuntime.h"
#include "foundation/SwigScriptObject.h"
#include "platform/script/Script.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace lodrin::swig {

// The resolved descriptor of T in this binary, filled when its module opens.
template <class T>
struct Type {
    static inline TypeInfo *descriptor = nullptr;
};

template <size_t N>
struct FixedString {
    constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, value); }
    char value[N];
};

// ---- conversions of values that are not bound classes ----

template <class T, class Enable = void>
struct ValueConvert;

template <class T>
concept HasValueConvert = requires(lua_State *L) { ValueConvert<T>::Get(L, 1); };

template <>
struct ValueConvert<bool> {
    static bool Get(lua_State *L, int idx) { return ToBoolean(L, idx); }
    static void Push(lua_State *L, bool value) { lua_pushboolean(L, value); }
};

// Colour channels: the integer part, truncated to 8 bits.
template <>
struct ValueConvert<uint8_t> {
    static uint8_t Get(lua_State *L, int idx)
    {
        return static_cast<uint8_t>(platform::script::ToInteger(ToNumber(L, idx)));
    }
    static void Push(lua_State *L, uint8_t value) { platform::script::PushInteger(L, value); }
};

// Integers and enumerations: whole numbers (16.16 shifted right by 16).
template <class T>
struct ValueConvert<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, uint8_t>) ||
                                        std::is_enum_v<T>>> {
    static T Get(lua_State *L, int idx) { return static_cast<T>(platform::script::ToInteger(ToNumber(L, idx))); }
    static void Push(lua_State *L, T value) { platform::script::PushInteger(L, static_cast<int32_t>(value)); }
};

template <>
struct ValueConvert<fixed> {
    static fixed Get(lua_State *L, int idx) { return fixed::FromRaw(platform::script::ToFixed(ToNumber(L, idx))); }
    static void Push(lua_State *L, fixed value) { platform::script::PushFixed(L, value.Raw()); }
};

// Floats cross as 16.16: in, the number times 1/65536 in single precision; out,
// through the engine's float-to-fixed conversion.
template <>
struct ValueConvert<float> {
    static float Get(lua_State *L, int idx)
    {
        return static_cast<float>(platform::script::ToFixed(ToNumber(L, idx))) * (1.0f / 65536.0f);
    }
    static void Push(lua_State *L, float value) { platform::script::PushFixed(L, fixed::FromFloat(value).Raw()); }
};

// nil gives the empty string.
template <>
struct ValueConvert<std::u16string> {
    static std::u16string Get(lua_State *L, int idx)
    {
        std::u16string text;
        platform::script::ToString16(L, idx, text);
        return text;
    }
    static void Push(lua_State *L, const std::u16string &value) { platform::script::PushString(L, value); }
};

// nil gives the empty string; a null string goes out as "".
template <>
struct ValueConvert<Bstrlib::BString> {
    static Bstrlib::BString Get(lua_State *L, int idx)
    {
        thread_local std::u16string buffer;
        buffer.clear();
        if (!platform::script::ToString16(L, idx, buffer) || buffer.empty())
            return Bstrlib::BString();
        return Bstrlib::BString(std::u16string_view(buffer));
    }
    static void Push(lua_State *L, const Bstrlib::BString &value) { platform::script::PushString(L, value.view()); }
};

template <>
struct ValueConvert<SwigScriptObject> {
    static void Push(lua_State *L, const SwigScriptObject &value) { value.Push(L); }
};

// Script value references (lodrin::LuaObjectRef): any value at that position.
template <class T>
    requires std::is_constructible_v<T, lua_State *, int> && std::is_class_v<T>
struct ValueConvert<T> {
    static T Get(lua_State *L, int idx) { return T(L, idx); }
};

template <class T>
concept HasValuePush = requires(lua_State *L, const T &v) { ValueConvert<T>::Push(L, v); };

// ---- bound objects ----

template <class T>
void DeleteObject(void *p)
{
    delete static_cast<T *>(p);
}

// Everything but the common cases of ObjectArg, kept out of the wrappers' hot path.
template <class T>
[[gnu::noinline]] T *ObjectArgSearch(lua_State *L, int idx)
{
    TypeInfo *type = nullptr;
    if constexpr (!std::is_void_v<T>) {
        type = Type<std::remove_cv_t<T>>::descriptor;
        if (!type && !lua_isnil(L, idx))
            RaiseInvalidArgument(L, idx);
    }
    void *p = nullptr;
    if (!ConvertPointer(L, idx, &p, type))
        RaiseInvalidArgument(L, idx);
    return static_cast<T *>(p);
}

// nil gives null. A type that no module declared accepts nothing but nil (only
// void * takes any value), so an undeclared type never reads a foreign object.
template <class T>
[[gnu::always_inline]] inline T *ObjectArg(lua_State *L, int idx)
{
    if constexpr (!std::is_void_v<T>) {
        TypeInfo *type = Type<std::remove_cv_t<T>>::descriptor;
        // The common cases: a value of exactly the class, or of the class that was
        // converted last (the head of the cast list).
        if (const Value *v = ToValue(L, idx); v && type) [[likely]] {
            if (v->type == type) [[likely]]
                return static_cast<T *>(v->object);
            if (const Cast *last = type->casts; last && last->type == v->type && v->type)
                return static_cast<T *>(ApplyCast(last, v->object));
        }
    }
    return ObjectArgSearch<T>(L, idx);
}

// The object a method is called on: nil is refused too.
template <class T>
[[gnu::always_inline]] inline T *SelfArg(lua_State *L)
{
    T *self = ObjectArg<T>(L, 1);
    if (!self)
        RaiseInvalidArgument(L, 1);
    return self;
}

template <class P>
[[gnu::always_inline]] inline decltype(auto) Arg(lua_State *L, int idx)
{
    using D = std::remove_cvref_t<P>;
    if constexpr (HasValueConvert<D>) {
        static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                      "out-parameters need a wrapper of their own");
        return ValueConvert<D>::Get(L, idx);
    } else if constexpr (std::is_pointer_v<D>) {
        return ObjectArg<std::remove_pointer_t<D>>(L, idx);
    } else {
        D *p = ObjectArg<D>(L, idx);
        if (!p)
            RaiseInvalidArgument(L, idx);
        return static_cast<D &>(*p);
    }
}

// Storage for the copies of one type's by-value results. A page reads such results
// for every row it shows (times, optional texts, node lists); a copy's block goes
// back here when its value is collected and serves the next result, up to a few
// per type between two collections. The blocks are plain operator new blocks of
// the type's size, so native code that takes a copy over may still delete it.
template <class D>
class CopyBlocks {
public:
    static void *Take()
    {
        if (!t_closed) {
            Store &store = Kept();
            if (store.count > 0)
                return store.blocks[--store.count];
        }
        return ::operator new(sizeof(D), std::nothrow);
    }
    static void Give(void *block)
    {
        if (!t_closed) {
            Store &store = Kept();
            if (store.count < kKept) {
                store.blocks[store.count++] = block;
                return;
            }
        }
        ::operator delete(block);
    }

private:
    static constexpr int kKept = 8;
    struct Store {
        void *blocks[kKept];
        int count = 0;
        ~Store()
        {
            t_closed = true;
            while (count > 0)
                ::operator delete(blocks[--count]);
        }
    };
    static Store &Kept()
    {
        thread_local Store store;
        return store;
    }
    // Set as the thread's store goes: a value collected after that frees its block.
    static inline thread_local bool t_closed = false;
};

// Whether by-value results of D can live in CopyBlocks: D allocates through the
// global operator new with the default alignment.
template <class D>
concept OwnNew = requires
{
    D::operator new(sizeof(D));
};
template <class D>
concept OwnDelete = requires(void *p)
{
    D::operator delete(p);
};
template <class D>
concept PlainAllocated = alignof(D) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && !OwnNew<D> && !OwnDelete<D>;

template <class D>
void ReleaseCopy(void *copy)
{
    static_cast<D *>(copy)->~D();
    CopyBlocks<D>::Give(copy);
}

template <class R>
void PushResult(lua_State *L, R &&value)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (HasValuePush<D>) {
        ValueConvert<D>::Push(L, value);
    } else if constexpr (std::is_pointer_v<D>) {
        using T = std::remove_cv_t<std::remove_pointer_t<D>>;
        PushObject(L, const_cast<T *>(value), Type<T>::descriptor, false);
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        PushObject(L, const_cast<D *>(&value), Type<D>::descriptor, false);
    } else {
        // Returned by value: a heap copy the script owns.
        TypeInfo *type = Type<D>::descriptor;
        if constexpr (PlainAllocated<D>) {
            void *block = CopyBlocks<D>::Take();
            D *copy = nullptr;
            if (block) {
                try {
                    copy = new (block) D(std::forward<R>(value));
                } catch (...) {
                    CopyBlocks<D>::Give(block);
                    throw;
                }
            }
            PushReleased(L, copy, type, &ReleaseCopy<D>, copy);
        } else {
            D *copy = new (std::nothrow) D(std::forward<R>(value));
            if (type && type->cls && type->cls->destructor)
                PushObject(L, copy, type, true);
            else
                PushReleased(L, copy, type, &DeleteObject<D>, copy);
        }
    }
}

// ---- the exception boundary ----

// Runs a wrapper body that only reads (a const method, a field's value, a getter
// written by hand); a native exception becomes a script error with its text,
// raised after the body's objects are gone. Script errors pass through untouched.
template <class Body>
int ReadGuard(lua_State *L, Body &&body)
{
    try {
        return body();
    } catch (abi::__forced_unwind &) {
        throw;  // a cancelled thread
    } catch (const std::exception &e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        if (IsScriptError())
            throw;
        lua_pushliteral(L, "unknown native exception");
    }
    return lua_error(L);
}

// The same for a body that may change what the engine holds: the call is noted as
// an effect, so the script call it is part of asks for a frame (see
// platform::script::PCallWatchingEffect). Every wrapper is one unless it is known
// to only read.
template <class Body>
int Guard(lua_State *L, Body &&body)
{
    platform::script::NoteEffect(L);
    return ReadGuard(L, std::forward<Body>(body));
}

// The same for element access: a bad index (std::out_of_range) raises
// "SWIG_IndexError:" followed by the exception's text.
template <bool Reads = false, class Body>
int IndexGuard(lua_State *L, Body &&body)
{
    if constexpr (!Reads)
        platform::script::NoteEffect(L);
    try {
        return body();
    } catch (abi::__forced_unwind &) {
        throw;  // a cancelled thread
    } catch (const std::out_of_range &e) {
        lua_pushfstring(L, "%s:%s", "SWIG_IndexError", e.what());
    } catch (const std::exception &e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        if (IsScriptError())
            throw;
        lua_pushliteral(L, "unknown native exception");
    }
    return lua_error(L);
}

// ---- callables ----

template <class F>
struct Signature;

template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr bool member = true;
    // A const method only reads: its call is no effect.
    static constexpr bool reads = false;
    static constexpr int params = sizeof...(A);
    template <auto M, size_t... I>
    static R Call([[maybe_unused]] lua_State *L, C *self, std::index_sequence<I...>)
    {
        return (self->*M)(Arg<A>(L, static_cast<int>(I) + 2)...);
    }
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {
    static constexpr bool reads = true;
    template <auto M, size_t... I>
    static R Call([[maybe_unused]] lua_State *L, C *self, std::index_sequence<I...>)
    {
        return (self->*M)(Arg<A>(L, static_cast<int>(I) + 2)...);
    }
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...) const> {};

template <class R, class... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    static constexpr bool member = false;
    static constexpr bool reads = false;
    static constexpr int params = sizeof...(A);
    template <auto F, size_t... I>
    static R Call([[maybe_unused]] lua_State *L, std::index_sequence<I...>)
    {
        return F(Arg<A>(L, static_cast<int>(I) + 1)...);
    }
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

// Self is the class the script object must be; by default the method's own. A
// class whose methods come from a base the scripts do not know names itself.
template <auto M, class Self = typename Signature<decltype(M)>::Class>
[[gnu::always_inline]] inline int CallMethod(lua_State *L)
{
    using S = Signature<decltype(M)>;
    Self *self = SelfArg<Self>(L);
    if constexpr (std::is_void_v<typename S::Result>) {
        S::template Call<M>(L, self, std::make_index_sequence<S::params>());
        return 0;
    } else {
        PushResult<typename S::Result>(L, S::template Call<M>(L, self, std::make_index_sequence<S::params>()));
        return 1;
    }
}

template <auto M, class Self = typename Signature<decltype(M)>::Class>
int MethodWrapper(lua_State *L)
{
    if constexpr (Signature<decltype(M)>::reads)
        return ReadGuard(L, [L]() -> int { return CallMethod<M, Self>(L); });
    else
        return Guard(L, [L]() -> int { return CallMethod<M, Self>(L); });
}

// A method that only answers a question though its signature is not const (an
// interface's pure virtual getter, a lookup that fills a cache): its call is no
// effect, so a script that only asks draws no frame. A const method needs no mark
// (a table shared by several classes may still mark one).
template <auto M, class Self = typename Signature<decltype(M)>::Class>
int QueryWrapper(lua_State *L)
{
    return ReadGuard(L, [L]() -> int { return CallMethod<M, Self>(L); });
}

// For operations that take over their object arguments from the script (a view's
// SetGenerator): every argument value after the object itself stops being owned.
template <auto M>
int AdoptingWrapper(lua_State *L)
{
    return Guard(L, [L]() -> int {
        for (int i = 2, top = lua_gettop(L); i <= top; ++i)
            if (Value *v = ToValue(L, i))
                v->owned = 0;
        return CallMethod<M>(L);
    });
}

template <auto M>
int ElementWrapper(lua_State *L)
{
    return IndexGuard<Signature<decltype(M)>::reads>(L, [L]() -> int { return CallMethod<M>(L); });
}

template <auto F>
int FunctionWrapper(lua_State *L)
{
    return Guard(L, [L]() -> int {
        using S = Signature<decltype(F)>;
        if constexpr (std::is_void_v<typename S::Result>) {
            S::template Call<F>(L, std::make_index_sequence<S::params>());
            return 0;
        } else {
            PushResult<typename S::Result>(L, S::template Call<F>(L, std::make_index_sequence<S::params>()));
            return 1;
        }
    });
}

// Memory exhaustion gives nil rather than an error.
template <class C, class... A, size_t... I>
C *Construct([[maybe_unused]] lua_State *L, std::index_sequence<I...>)
{
    return new (std::nothrow) C(Arg<A>(L, static_cast<int>(I) + 1)...);
}

template <class C, class... A>
int ConstructorWrapper(lua_State *L)
{
    return Guard(L, [L]() -> int {
        C *object = Construct<C, A...>(L, std::index_sequence_for<A...>());
        PushObject(L, object, Type<C>::descriptor, true);
        return 1;
    });
}

// An item handed out by a collection: not owned, keeps the collection (argument 1) alive.
template <auto M>
int DependentWrapper(lua_State *L)
{
    return Guard(L, [L]() -> int {
        using S = Signature<decltype(M)>;
        using T = std::remove_cv_t<std::remove_pointer_t<typename S::Result>>;
        static_assert(std::is_pointer_v<typename S::Result>, "a dependent value points into its owner");
        if (lua_type(L, 1) != LUA_TUSERDATA) {
            lua_pushfstring(L, "SWIG_Lua_NewDepPointerObj: invalid object at index %d", 1);
            RaiseTop(L);
        }
        auto *self = SelfArg<typename S::Class>(L);
        auto *item = S::template Call<M>(L, self, std::make_index_sequence<S::params>());
        PushDependent(L, const_cast<T *>(item), Type<T>::descriptor, 1);
        return 1;
    });
}

template <class>
struct FieldOf;
template <class T, class C>
struct FieldOf<T C::*> {
    using Class = C;
    using Value = T;
};

// A data member: scalars by value, member objects as not-owned values.
template <auto P>
int FieldGetWrapper(lua_State *L)
{
    return ReadGuard(L, [L]() -> int {
        using F = FieldOf<decltype(P)>;
        auto *self = SelfArg<typename F::Class>(L);
        if constexpr (HasValuePush<typename F::Value>)
            ValueConvert<typename F::Value>::Push(L, self->*P);
        else
            PushObject(L, &(self->*P), Type<typename F::Value>::descriptor, false);
        return 1;
    });
}

template <auto P>
int FieldSetWrapper(lua_State *L)
{
    return Guard(L, [L]() -> int {
        using F = FieldOf<decltype(P)>;
        auto *self = SelfArg<typename F::Class>(L);
        self->*P = Arg<const typename F::Value &>(L, 2);
        return 0;
    });
}

template <auto M, class Self = typename Signature<decltype(M)>::Class>
inline constexpr lua_CFunction Method = &MethodWrapper<M, Self>;
template <auto M, class Self = typename Signature<decltype(M)>::Class>
inline constexpr lua_CFunction Query = &QueryWrapper<M, Self>;
template <auto M>
inline constexpr lua_CFunction Element = &ElementWrapper<M>;
template <auto M>
inline constexpr lua_CFunction Adopting = &AdoptingWrapper<M>;
template <auto F>
inline constexpr lua_CFunction Function = &FunctionWrapper<F>;
template <class C, class... A>
inline constexpr lua_CFunction Constructor = &ConstructorWrapper<C, A...>;
template <auto M>
inline constexpr lua_CFunction Dependent = &DependentWrapper<M>;
template <auto P>
inline constexpr lua_CFunction FieldGet = &FieldGetWrapper<P>;
template <auto P>
inline constexpr lua_CFunction FieldSet = &FieldSetWrapper<P>;

// A binding whose calls change nothing a frame shows, whatever the wrapper it is
// made with (a timer started or stopped: its callback, when it fires, is a call of
// its own): its call is no effect, while an effect noted before it stands.
template <lua_CFunction F>
int UnseenWrapper(lua_State *L)
{
    const bool noted = platform::script::EffectNoted(L);
    const int results = F(L);
    if (!noted)
        platform::script::ForgetEffect(L);
    return results;
}
template <lua_CFunction F>
inline constexpr lua_CFunction Unseen = &UnseenWrapper<F>;

// ---- overloads chosen by argument count ----

template <auto M>
struct Over {
    static constexpr int arity = Signature<decltype(M)>::params + (Signature<decltype(M)>::member ? 1 : 0);
    static int Call(lua_State *L)
    {
        if constexpr (Signature<decltype(M)>::member)
            return MethodWrapper<M>(L);
        else
            return FunctionWrapper<M>(L);
    }
};

template <class C, class... A>
struct New {
    static constexpr int arity = sizeof...(A);
    static int Call(lua_State *L) { return ConstructorWrapper<C, A...>(L); }
};

// Any other count raises "No matching function for overloaded '<Name>'".
template <FixedString Name, class... Candidates>
int OverloadsWrapper(lua_State *L)
{
    const int count = lua_gettop(L);
    int results = 0;
    const bool matched = ((Candidates::arity == count ? (results = Candidates::Call(L), true) : false) || ...);
    if (!matched)
        RaiseNoMatch(L, Name.value);
    return results;
}

template <FixedString Name, class... Candidates>
inline constexpr lua_CFunction Overloads = &OverloadsWrapper<Name, Candidates...>;

// ---- registration ----

struct BaseEntry {
    const char *pretty;
    TypeInfo **slot;
    CastFunction convert;
};

template <class Derived, class B>
BaseEntry Base(const char *pretty)
{
    return {pretty, &Type<B>::descriptor,
            [](void *p) -> void * { return static_cast<B *>(static_cast<Derived *>(p)); }};
}

struct ClassTable {
    const char *name = nullptr;
    const char *pretty = nullptr;
    lua_CFunction constructor = nullptr;
    void (*destructor)(void *) = nullptr;
    std::initializer_list<MethodEntry> methods = {};
    std::initializer_list<AttributeEntry> attributes = {};
    std::initializer_list<BaseEntry> bases = {};
    void **scriptType = nullptr;
};

// Registers a class with a module; lives as long as the module (a static object).
template <class C>
class ClassBinding {
public:
    ClassBinding(Module &module, const ClassTable &table)
        : m_mangled(Module::Mangle(table.pretty)), m_methods(table.methods), m_attributes(table.attributes)
    {
        for (const BaseEntry &b : table.bases) {
            m_baseNames.push_back(b.pretty);
            module.AddCast(b.slot, &Type<C>::descriptor, b.convert);
        }
        m_bases.assign(m_baseNames.size(), nullptr);
        m_class.name = table.name;
        m_class.type = &Type<C>::descriptor;
        m_class.constructor = table.constructor;
        m_class.destructor = table.destructor;
        m_class.methods = m_methods.data();
        m_class.methodCount = static_cast<int>(m_methods.size());
        m_class.attributes = m_attributes.data();
        m_class.attributeCount = static_cast<int>(m_attributes.size());
        m_class.baseNames = m_baseNames.data();
        m_class.bases = m_bases.data();
        m_class.baseCount = static_cast<int>(m_baseNames.size());
        m_class.scriptTypeSlot = table.scriptType;
        m_type.mangled = m_mangled.c_str();
        m_type.pretty = table.pretty;
        m_type.cls = &m_class;
        module.AddType(&m_type, &Type<C>::descriptor);
        module.AddClass(&m_class);
    }
    ClassBinding(const ClassBinding &) = delete;
    ClassBinding &operator=(const ClassBinding &) = delete;
    ~ClassBinding() { Module::ReleaseCasts(&m_type); }

private:
    std::string m_mangled;
    std::vector<MethodEntry> m_methods;
    std::vector<AttributeEntry> m_attributes;
    std::vector<const char *> m_baseNames;
    std::vector<ClassInfo *> m_bases;
    ClassInfo m_class;
    TypeInfo m_type;
};

// A type with no class record in this module: a plain type, or another module's class.
template <class T>
class TypeDeclaration {
public:
    TypeDeclaration(Module &module, const char *pretty) : m_mangled(Module::Mangle(pretty))
    {
        m_type.mangled = m_mangled.c_str();
        m_type.pretty = pretty;
        module.AddType(&m_type, &Type<T>::descriptor);
    }
    TypeDeclaration(const TypeDeclaration &) = delete;
    TypeDeclaration &operator=(const TypeDeclaration &) = delete;
    ~TypeDeclaration() { Module::ReleaseCasts(&m_type); }

private:
    std::string m_mangled;
    TypeInfo m_type;
};

struct FunctionBinding {
    FunctionBinding(Module &module, const char *name, lua_CFunction function) { module.AddFunction(name, function); }
};

struct ConstantEntry {
    const char *name;
    int32_t value;
};

struct ConstantBinding {
    ConstantBinding(Module &module, std::initializer_list<ConstantEntry> constants)
    {
        for (const ConstantEntry &c : constants)
            module.AddConstant(c.name, c.value);
    }
};

} // namespace lodrin::swig
