// Script classes of the out-parameters through which event handlers answer:
// "out_paramfloat", "out_paramIListItemp", "out_paramNodep",
// "out_paramRectFProperty", "out_paramVector3F" and "out_paramVector3". Each is
// valid only while the handler that received it runs.
#include "foundation/OutParam.h"
#include "foundation/SwigBinding.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Node.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/SequentialItemEvents.h"
#include "tavra/include/Vector3.h"
#include "tavra/include/Vector3F.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::IListItem;
using tavra::Node;
using tavra::RectFProperty;
using tavra::Vector3;
using tavra::Vector3F;

// Reading gives a handle to the target itself (a pointer to the pointer for the
// pointer instances); nil when the record has no target.
template <class T>
int GetTarget(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<out_param<T>>(L);
        PushObject(L, self->pointer(), Type<T>::descriptor, false);
        return 1;
    });
}

// Stores a handle of the pointed class; a failed conversion names the setter.
// An item handed out this way goes to the generator that raised the event, which
// owns and deletes it from then on: a script-made item stops being the script's.
template <class P, bool Adopt>
int SetPointer(lua_State *L, const char *wrapper, const char *expected)
{
    return Guard(L, [=]() -> int {
        auto *self = SelfArg<out_param<P *>>(L);
        void *object = nullptr;
        if (!ConvertPointer(L, 2, &object, Type<P>::descriptor))
            RaiseArgumentType(L, wrapper, expected, 2);
        if (Adopt && object && self->pointer()) {
            if (Value *value = ToValue(L, 2))
                value->owned = 0;
        }
        self->set(static_cast<P *>(object));
        return 0;
    });
}

int SetItem(lua_State *L)
{
    return SetPointer<IListItem, true>(L, "out_paramIListItemp_set", "tavra::IListItem *");
}

int SetNode(lua_State *L)
{
    return SetPointer<Node, false>(L, "out_paramNodep_set", "tavra::Node *");
}

// Copies the given value into the target (a property assignment notifies on change).
template <class T>
int SetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<out_param<T>>(L);
        T *value = ObjectArg<T>(L, 2);
        if (!value)
            RaiseInvalidArgument(L, 2);
        if (T *target = self->pointer())
            *target = *value;
        return 0;
    });
}

const TypeDeclaration<IListItem *> s_itemPointer(tavra::swig::EngineModule(), "tavra::IListItem **");
const TypeDeclaration<Node *> s_nodePointer(tavra::swig::EngineModule(), "tavra::Node **");

const ClassBinding<out_param<float>> s_float(tavra::swig::EngineModule(), {
    .name = "out_paramfloat",
    .pretty = "out_param< float > *",
    .methods = {
        {"get", Method<&out_param<float>::get>},
        {"set", Method<&out_param<float>::set>},
    },
    .attributes = {
        {"value", Method<&out_param<float>::get>, Method<&out_param<float>::set>},
    },
    .bases = {},
    .scriptType = &out_param<float>::s_pvSwigType,
});

const ClassBinding<out_param<IListItem *>> s_item(tavra::swig::EngineModule(), {
    .name = "out_paramIListItemp",
    .pretty = "out_param< tavra::IListItem * > *",
    .methods = {
        {"get", &GetTarget<IListItem *>},
        {"set", &SetItem},
    },
    .attributes = {
        {"value", &GetTarget<IListItem *>, &SetItem},
    },
    .bases = {},
    .scriptType = &out_param<IListItem *>::s_pvSwigType,
});

const ClassBinding<out_param<Node *>> s_node(tavra::swig::EngineModule(), {
    .name = "out_paramNodep",
    .pretty = "out_param< tavra::Node * > *",
    .methods = {
        {"get", &GetTarget<Node *>},
        {"set", &SetNode},
    },
    .attributes = {
        {"value", &GetTarget<Node *>, &SetNode},
    },
    .bases = {},
    .scriptType = &out_param<Node *>::s_pvSwigType,
});

const ClassBinding<out_param<RectFProperty>> s_rect(tavra::swig::EngineModule(), {
    .name = "out_paramRectFProperty",
    .pretty = "out_param< tavra::RectFProperty > *",
    .methods = {
        {"get", &GetTarget<RectFProperty>},
        {"set", &SetValue<RectFProperty>},
    },
    .attributes = {
        {"value", &GetTarget<RectFProperty>, &SetValue<RectFProperty>},
    },
    .bases = {},
    .scriptType = &out_param<RectFProperty>::s_pvSwigType,
});

const ClassBinding<out_param<Vector3F>> s_vector3F(tavra::swig::EngineModule(), {
    .name = "out_paramVector3F",
    .pretty = "out_param< tavra::Vector3F > *",
    .methods = {
        {"get", &GetTarget<Vector3F>},
        {"set", &SetValue<Vector3F>},
    },
    .attributes = {
        {"value", &GetTarget<Vector3F>, &SetValue<Vector3F>},
    },
    .bases = {},
    .scriptType = &out_param<Vector3F>::s_pvSwigType,
});

const ClassBinding<out_param<Vector3>> s_vector3(tavra::swig::EngineModule(), {
    .name = "out_paramVector3",
    .pretty = "out_param< tavra::Vector3 > *",
    .methods = {
        {"get", &GetTarget<Vector3>},
        {"set", &SetValue<Vector3>},
    },
    .attributes = {
        {"value", &GetTarget<Vector3>, &SetValue<Vector3>},
    },
    .bases = {},
    .scriptType = &out_param<Vector3>::s_pvSwigType,
});

} // namespace

namespace tavra {

void PushScriptVector3F(lua_State *L, const Vector3F &value)
{
    lodrin::swig::PushResult(L, Vector3F(value));
}

} // namespace tavra
