#pragma once
// Script classes of the map iterators ("ILUAMapIteratorIntPage" for the pages of a
// page group): methods First, Next, GetKey (the key as a number), GetValue (the
// object, not owned) and GetCount. Scripts get iterators only from native calls,
// through PushMapIterator, which hands the script a reference of its own.
#include <map>
#include <memory>
#include <type_traits>

#include "foundation/LUAMapIterator.h"
#include "foundation/SwigBinding.h"

namespace lodrin::swig {

template <class K, class V>
class MapIteratorBinding {
public:
    using Iterator = ILUAMapIterator<K, V>;

    // Registers the class with the module before it is first opened. The value
    // type's own binding (or declaration) comes from its module.
    static void Bind(Module &module, const char *scriptName, const char *pretty)
    {
        static std::unique_ptr<ClassBinding<Iterator>> bound;
        if (bound)
            return;
        bound = std::make_unique<ClassBinding<Iterator>>(
            module, ClassTable{
                        .name = scriptName,
                        .pretty = pretty,
                        .constructor = nullptr,
                        .destructor = nullptr,
                        .methods = {
                            {"First", Method<&Iterator::First>},
                            {"Next", Method<&Iterator::Next>},
                            {"GetKey", &GetKey},
                            {"GetValue", &GetValue},
                            {"GetCount", Method<&Iterator::GetCount>},
                        },
                        .attributes = {},
                        .bases = {},
                        .scriptType = nullptr,
                    });
    }

    // A value owned by the script holding one reference; nil for null.
    static void Push(lua_State *L, const boost::intrusive_ptr<Iterator> &iterator)
    {
        if (!iterator) {
            lua_pushnil(L);
            return;
        }
        intrusive_ptr_add_ref(static_cast<const RefCounted *>(iterator.get()));
        PushReleased(L, iterator.get(), Type<Iterator>::descriptor, &Release, iterator.get());
    }

private:
    static void Release(void *iterator)
    {
        intrusive_ptr_release(static_cast<const RefCounted *>(static_cast<Iterator *>(iterator)));
    }

    static int GetKey(lua_State *L)
    {
        return Guard(L, [L]() -> int {
            const K *key = SelfArg<Iterator>(L)->GetKey();
            if (key)
                PushResult<K>(L, K(*key));
            else
                lua_pushnil(L);
            return 1;
        });
    }

    static int GetValue(lua_State *L)
    {
        return Guard(L, [L]() -> int {
            PushResult<V *>(L, SelfArg<Iterator>(L)->GetValue());
            return 1;
        });
    }
};

} // namespace lodrin::swig
