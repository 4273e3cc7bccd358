/*
 * Registers, in whichever module it is given, the value classes and engine types that service
 * modules share. A module's binding file builds one CommonServiceClasses object, whose constructor
 * passes the module on to each member binding. The optional text goes through
 * OptionalStringMethod, which wraps free functions taking the optional by reference, where Method
 * wraps member functions.
 */
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

namespace {

using namespace lodrin::swig;
using OptionalString = lodrin::optional<Bstrlib::BString>;

// Tells set from unset, not empty from filled: a text that is set but has no characters still
// gives true. Scripts need this test because GetValue returns the same empty text in both cases.
bool HasText(const OptionalString &text)
{
    return text.has_value();
}

// The empty text when unset.
Bstrlib::BString TextOf(const OptionalString &text)
{
    return text.has_value() ? text.get() : Bstrlib::BString();
}

template <auto F>
int OptionalStringMethod(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushResult(L, F(*SelfArg<OptionalString>(L)));
        return 1;
    });
}

} // namespace

CommonServiceClasses::CommonServiceClasses(Module &module)
    : outParamBool(module, {
          .name = "out_param_bool",
          .pretty = "out_param<bool > *",
          .destructor = DeleteObject<out_param<bool>>,
          .methods = {
              {"get", Method<&out_param<bool>::get>},
              {"set", Method<&out_param<bool>::set>},
          },
          .attributes = {{"value", Method<&out_param<bool>::get>, Method<&out_param<bool>::set>}},
          .scriptType = &out_param<bool>::s_pvSwigType,
      }),
      optionalString(module, {
          .name = "optionalstring",
          .pretty = "lodrin::optional<Trelin::string > *",
          .destructor = DeleteObject<OptionalString>,
          .methods = {
              {"HasValue", &OptionalStringMethod<&HasText>},
              {"GetValue", &OptionalStringMethod<&TextOf>},
          },
      }),
      event(module, "lodrin::detail::ILuaEvent *"),
      collectionNotify(module, "ICollectionNotify *"),
      itemGenerator(module, "tavra::IItemGenerator *"),
      libraryGenerator(module, "tavra::ILibraryGenerator *"),
      movie(module, "tavra::Movie *"),
      asset(module, "tavra::Asset *")
{
}

} // namespace Trelin::swig
