#pragma once
// A script module: the type descriptors, class records, plain functions and
// constants that binding files register (at static initialisation) and that
// Open puts into a state's globals. Modules opened into one state are chained
// through the registry entry "swig_runtime_data_type_pointer3", so each finds the
// others' types by mangled name; the module opened first in the process wins.
#include "foundation/SwigTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lodrin::swig {

class Module {
public:
    explicit Module(const char *name) : m_name(name) {}
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // `own` is this module's descriptor; `slot` is where wrappers read the resolved one.
    void AddType(TypeInfo *own, TypeInfo **slot);
    void AddClass(ClassInfo *cls);
    // Values of *derived are accepted where *base is expected.
    void AddCast(TypeInfo **base, TypeInfo **derived, CastFunction convert);
    void AddFunction(const char *name, lua_CFunction function);
    void AddConstant(const char *name, int32_t value);

    // Opens the module into the state's globals; leaves the stack as it was; returns 1.
    int Open(lua_State *L);

    // The cast list that opening linked to a descriptor belongs to the descriptor:
    // its binding frees it when it goes.
    static void ReleaseCasts(TypeInfo *type);

    const char *Name() const { return m_name; }
    TypeInfo *FindMangled(const char *mangled) const;
    TypeInfo *FindPretty(const char *pretty) const;

    // "tavra::Node *" -> "_p_tavra__Node", "ICollection<int > *" -> "_p_ICollectionTint_t".
    static std::string Mangle(const char *pretty);

private:
    struct TypeEntry {
        TypeInfo *own;
        TypeInfo **slot;
    };
    struct CastEntry {
        TypeInfo **base;
        TypeInfo **derived;
        CastFunction convert;
    };
    struct Constant {
        const char *name;
        int32_t value;
    };

    void Chain(lua_State *L);
    void Resolve(const Module *head);
    static void CloseCasts(const Module *head);
    static void ResolveBases(const Module *head, ClassInfo *cls);
    static TypeInfo *FindInChain(const Module *head, const char *mangled);
    static TypeInfo *FindPrettyInChain(const Module *head, const char *pretty);

    const char *m_name;
    std::vector<TypeEntry> m_types;     // sorted by mangled name once resolved
    std::vector<ClassInfo *> m_classes;
    std::vector<CastEntry> m_casts;
    std::vector<lua_CFunction> m_functionPointers;
    std::vector<const char *> m_functionNames;
    std::vector<Constant> m_constants;
    Module *m_next = nullptr;           // the process-wide chain of opened modules
    bool m_resolved = false;
};

} // namespace lodrin::swig
