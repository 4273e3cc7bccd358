#pragma once
// Data of the script binding runtime: type descriptors, class records and the
// script value. Shared by every script module (the engine's and the shell's).
#include <cstdint>

#include <lua.hpp>

namespace lodrin::swig {

struct TypeInfo;
struct ClassInfo;

using CastFunction = void *(*)(void *);

// One entry of a type's cast list: a type whose values are accepted where the
// owning type is expected, with the pointer adjustment from it. An entry for an
// indirect ancestor applies `first`, then `convert`, then `then`.
struct Cast {
    TypeInfo *type = nullptr;
    CastFunction convert = nullptr;
    const Cast *first = nullptr;
    const Cast *then = nullptr;
    Cast *next = nullptr;
};

inline void *ApplyCastChain(const Cast *cast, void *p)
{
    if (cast->first)
        p = ApplyCastChain(cast->first, p);
    if (cast->convert)
        p = cast->convert(p);
    if (cast->then)
        p = ApplyCastChain(cast->then, p);
    return p;
}

// A direct base, the usual case, takes its one conversion in place.
inline void *ApplyCast(const Cast *cast, void *p)
{
    if (cast->first || cast->then)
        return ApplyCastChain(cast, p);
    return cast->convert ? cast->convert(p) : p;
}

struct TypeInfo {
    const char *mangled = nullptr;  // "_p_tavra__Node": how modules find each other's types
    const char *pretty = nullptr;   // "tavra::Node *": what swig_type answers
    Cast *casts = nullptr;          // most recently matched first
    ClassInfo *cls = nullptr;       // none for plain types (int *, bool *, ...)
    int ownData = 0;
};

struct MethodEntry {
    const char *name;
    lua_CFunction function;
};

// A null setter marks a read-only attribute.
struct AttributeEntry {
    const char *name;
    lua_CFunction getter;
    lua_CFunction setter;
};

struct ClassInfo {
    const char *name = nullptr;              // script name, also the constructor global
    TypeInfo **type = nullptr;               // the resolved descriptor of the class
    lua_CFunction constructor = nullptr;
    void (*destructor)(void *) = nullptr;    // destroys an owned value's object
    const MethodEntry *methods = nullptr;
    int methodCount = 0;
    const AttributeEntry *attributes = nullptr;
    int attributeCount = 0;
    const char *const *baseNames = nullptr;  // pretty names, resolved when a module opens
    ClassInfo **bases = nullptr;
    int baseCount = 0;
    void **scriptTypeSlot = nullptr;         // the class's s_pvSwigType, filled once
};

// The script value (full userdata). The tag tells our values from other userdata,
// so that a foreign userdata handed to a binding is refused rather than misread.
// A value is made on every read of an object-valued member, so its fields are
// packed without holes: less to allocate and to collect.
struct Value {
    uint32_t tag;
    int owned;                       // non-zero: the object is destroyed with the value
    TypeInfo *type;
    void *object;
    void *ownerValue;                // dependent value: the userdata it keeps alive
    void (*release)(void *);         // replaces the class destructor when set
    void *releaseData;
    int ownerRef;                    // registry reference to that userdata
    uint32_t kept;                   // the value's place among kept values (ValueCache); 0: none
};

inline constexpr uint32_t kValueTag = 0x53574947;  // "SWIG"

} // namespace lodrin::swig
