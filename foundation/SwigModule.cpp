/*
 * Registers a module's functions, constructors and constants as Lua globals, and merges its C++
 * type descriptors with those of modules loaded earlier. The Add calls only queue data, and Open
 * does the work. Open links the module into a list whose head sits in the Lua registry, points
 * each type slot at one shared descriptor, then builds the cast lists. A type's cast list names
 * the types that convert to it, itself included, so derived types hang off their base. All Add
 * calls must come before the first Open, which sorts the type table.
 */
#include "foundation/SwigModule.h"

#include "foundation/LuaFrame.h"
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"

#include <algorithm>
#include <cstring>

namespace lodrin::swig {

namespace {

const char kChainKey[] = "swig_runtime_data_type_pointer3";

bool HasCast(const TypeInfo *base, const TypeInfo *derived)
{
    for (const Cast *c = base->casts; c; c = c->next)
        if (c->type == derived)
            return true;
    return false;
}

// Appends at the tail, so CloseCasts can add nodes to a list it is still walking and reach them
// later in the same walk.
Cast *Link(TypeInfo *base, Cast *cast)
{
    Cast **end = &base->casts;
    while (*end)
        end = &(*end)->next;
    *end = cast;
    return cast;
}

// Pretty names may list alternatives separated by "|"; blanks do not count.
bool PrettyMatches(const char *candidate, const char *wanted)
{
    // Blanks are skipped on both sides before every comparison, so "Foo *" equals "Foo*". With
    // candidate "Foo *|Bar *" and wanted "Bar*", the first alternative fails at F against B, the
    // scan moves past the bar, and the second matches.
    auto skipBlanks = [](const char *&p) {
        while (*p == ' ')
            ++p;
    };
    while (*candidate) {
        const char *c = candidate;
        const char *w = wanted;
        for (;;) {
            skipBlanks(c);
            skipBlanks(w);
            const bool cEnd = *c == '\0' || *c == '|';
            // Both names must end together; a wanted name that is only a prefix of the
            // alternative, or the reverse, is no match.
            if (cEnd || *w == '\0') {
                if (cEnd && *w == '\0')
                    return true;
                break;
            }
            if (*c != *w)
                break;
            ++c;
            ++w;
        }
        while (*c && *c != '|')
            ++c;
        candidate = *c ? c + 1 : c;
    }
    return false;
}

Cast *AppendCast(TypeInfo *base, TypeInfo *derived, CastFunction convert)
{
    return Link(base, new Cast{derived, convert, nullptr, nullptr, nullptr});
}

} // namespace

// The slot gets a usable descriptor at once, which FindPretty relies on when it dereferences it.
// Resolve may later redirect the slot to another module's descriptor.
void Module::AddType(TypeInfo *own, TypeInfo **slot)
{
    if (!*slot)
        *slot = own;
    m_types.push_back({own, slot});
}

// Frees the nodes of this list only. Casts built by CloseCasts on other types point into it, so
// they must not be followed afterwards.
void Module::ReleaseCasts(TypeInfo *type)
{
    for (Cast *c = type->casts; c;) {
        Cast *next = c->next;
        delete c;
        c = next;
    }
    type->casts = nullptr;
}

void Module::AddClass(ClassInfo *cls) { m_classes.push_back(cls); }

// Keeps the addresses of the slots, not their contents, so that Resolve attaches the cast to
// whichever descriptors the slots finally hold.
void Module::AddCast(TypeInfo **base, TypeInfo **derived, CastFunction convert)
{
    m_casts.push_back({base, derived, convert});
}

// The two vectors run in parallel and share an index. Only the name pointer is stored, so the text
// must stay alive until Open has used it.
void Module::AddFunction(const char *name, lua_CFunction function)
{
    m_functionNames.push_back(name);
    m_functionPointers.push_back(function);
}

void Module::AddConstant(const char *name, int32_t value) { m_constants.push_back({name, value}); }

// Drops blanks, turns each star into a leading "_p" and rewrites punctuation. "ns::Foo *" has one
// star and the body "ns__Foo", giving "_p_ns__Foo"; "Vec<int>" gives "_VecTint_t".
std::string Module::Mangle(const char *pretty)
{
    std::string body;
    int pointers = 0;
    for (const char *p = pretty; *p; ++p) {
        switch (*p) {
        case ' ':
            break;
        case '*':
            ++pointers;
            break;
        case ':':
            body += '_';
            break;
        case '<':
            body += 'T';
            break;
        case '>':
            body += "_t";
            break;
        case ',':
            body += '_';
            break;
        default:
            body += *p;
        }
    }
    std::string mangled;
    for (int i = 0; i < pointers; ++i)
        mangled += "_p";
    mangled += '_';
    return mangled + body;
}

// Compares the module's own names but returns the slot's content, so callers get the shared
// descriptor. Before Resolve has sorted the table, a linear scan is needed.
TypeInfo *Module::FindMangled(const char *mangled) const
{
    if (m_resolved) {
        // Halving search over the sorted table.
        auto it = std::lower_bound(m_types.begin(), m_types.end(), mangled, [](const TypeEntry &e, const char *name) {
            return std::strcmp(e.own->mangled, name) < 0;
        });
        return it != m_types.end() && std::strcmp(it->own->mangled, mangled) == 0 ? *it->slot : nullptr;
    }
    for (const TypeEntry &e : m_types)
        if (std::strcmp(e.own->mangled, mangled) == 0)
            return *e.slot;
    return nullptr;
}

TypeInfo *Module::FindPretty(const char *pretty) const
{
    for (const TypeEntry &e : m_types)
        if ((*e.slot)->pretty && PrettyMatches((*e.slot)->pretty, pretty))
            return *e.slot;
    return nullptr;
}

TypeInfo *Module::FindInChain(const Module *head, const char *mangled)
{
    for (const Module *m = head; m; m = m->m_next)
        if (TypeInfo *t = m->FindMangled(mangled))
            return t;
    return nullptr;
}

TypeInfo *Module::FindPrettyInChain(const Module *head, const char *pretty)
{
    for (const Module *m = head; m; m = m->m_next)
        if (TypeInfo *t = m->FindPretty(pretty))
            return t;
    return nullptr;
}

void Module::Chain(lua_State *L)
{
    lua_pushstring(L, kChainKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto *head = static_cast<Module *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!head) {
        lua_pushstring(L, kChainKey);
        // The registry holds a bare pointer and owns nothing, so the module must outlive the Lua
        // state.
        lua_pushlightuserdata(L, this);
        lua_rawset(L, LUA_REGISTRYINDEX);
        return;
    }
    Module *last = nullptr;
    for (Module *m = head; m; m = m->m_next) {
        if (m == this)
            return;
        last = m;
    }
    // A module already chained elsewhere keeps its own followers; only a free one is linked.
    if (!m_next)
        last->m_next = this;
}

void Module::Resolve(const Module *head)
{
    std::sort(m_types.begin(), m_types.end(),
              [](const TypeEntry &a, const TypeEntry &b) { return std::strcmp(a.own->mangled, b.own->mangled) < 0; });

    // Modules ahead of this one in the chain were resolved first: their descriptors win.
    auto findEarlier = [this, head](const char *mangled) -> TypeInfo * {
        for (const Module *m = head; m && m != this; m = m->m_next)
            if (m->m_resolved)
                if (TypeInfo *t = m->FindMangled(mangled))
                    return t;
        return nullptr;
    };
    for (TypeEntry &e : m_types) {
        TypeInfo *found = findEarlier(e.own->mangled);
        if (found && found != e.own) {
            // Hands class data to the winning descriptor if it has none, because ResolveBases
            // accepts only descriptors with a class.
            if (!found->cls && e.own->cls)
                found->cls = e.own->cls;
            *e.slot = found;
        } else {
            *e.slot = e.own;
        }
    }
    m_resolved = true;

    // Every type gets a cast to itself with no conversion function. This waits until the slots are
    // final, as do the casts below.
    for (TypeEntry &e : m_types)
        if (!HasCast(*e.slot, *e.slot))
            AppendCast(*e.slot, *e.slot, nullptr);
    for (const CastEntry &c : m_casts) {
        TypeInfo *base = *c.base;
        TypeInfo *derived = *c.derived;
        // Another module may have registered the same pair on the shared descriptor, so duplicates
        // are skipped.
        if (base && derived && !HasCast(base, derived))
            AppendCast(base, derived, c.convert);
    }
}

// Tries the mangled name first, then the pretty names. A base not found stays null, and a later
// Open tries it again, since this runs on every Open.
void Module::ResolveBases(const Module *head, ClassInfo *cls)
{
    for (int i = 0; i < cls->baseCount; ++i) {
        if (cls->bases[i])
            continue;
        TypeInfo *t = FindInChain(head, Mangle(cls->baseNames[i]).c_str());
        if (!t || !t->cls)
            t = FindPrettyInChain(head, cls->baseNames[i]);
        if (t && t->cls)
            cls->bases[i] = t->cls;
    }
}

// Every ancestor converts, not only direct bases: a derived class's cast to its
// base is followed by the base's cast to the ancestor.
void Module::CloseCasts(const Module *head)
{
    // Several modules' slots can hold the same descriptor, so each is collected once.
    std::vector<TypeInfo *> all;
    for (const Module *m = head; m; m = m->m_next)
        for (const TypeEntry &e : m->m_types)
            if (std::find(all.begin(), all.end(), *e.slot) == all.end())
                all.push_back(*e.slot);
    // Repeats until a pass adds nothing. If B derives from A and C from B, A lists B and B lists
    // C, so A gains C, converted by C to B and then B to A. HasCast stops repeats, so the loop
    // ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (TypeInfo *base : all)
            for (Cast *viaBase = base->casts; viaBase; viaBase = viaBase->next) {
                TypeInfo *middle = viaBase->type;
                // The self cast leads nowhere new.
                if (middle == base)
                    continue;
                for (Cast *toMiddle = middle->casts; toMiddle; toMiddle = toMiddle->next) {
                    if (toMiddle->type == middle || HasCast(base, toMiddle->type))
                        continue;
                    Link(base, new Cast{toMiddle->type, nullptr, toMiddle, viaBase, nullptr});
                    changed = true;
                }
            }
    }
}

int Module::Open(lua_State *L)
{
    LuaFrame::Check(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Chain(L);

    // Read back after Chain, because the head may be another module.
    lua_pushstring(L, kChainKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto *head = static_cast<Module *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // Descriptors are shared by all Lua states, so this happens once per module, while the globals
    // below are set again for every state.
    if (!m_resolved) {
        Resolve(head);
        CloseCasts(head);
    }

    static const MethodEntry runtime[] = {
        {"swig_type", &SwigTypeName}, {"swig_equals", &SwigEquals}, {"swig_disown", &SwigDisown}};
    for (const MethodEntry &f : runtime) {
        lua_pushstring(L, f.name);
        lua_pushcfunction(L, f.function);
        // The globals table lies under key and value, hence index -3. Later writes replace earlier
        // ones, so a module function may override a runtime function of the same name.
        lua_rawset(L, -3);
    }
    for (size_t i = 0; i < m_functionNames.size(); ++i) {
        lua_pushstring(L, m_functionNames[i]);
        lua_pushcfunction(L, m_functionPointers[i]);
        lua_rawset(L, -3);
    }
    for (ClassInfo *cls : m_classes) {
        if (cls->constructor) {
            lua_pushstring(L, cls->name);
            lua_pushcfunction(L, cls->constructor);
            lua_rawset(L, -3);
        }
        ResolveBases(head, cls);
        // A slot that is already filled keeps its descriptor.
        if (cls->scriptTypeSlot && !*cls->scriptTypeSlot)
            *cls->scriptTypeSlot = *cls->type;
    }
    for (const Constant &c : m_constants) {
        lua_pushstring(L, c.name);
        platform::script::PushInteger(L, c.value);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace lodrin::swig
