// Script classes of the random-access generators: "ItemGeneratorBaseint",
// "ItemGeneratorBasestring" (data and collection) and "LibraryGeneratorint",
// "LibraryGeneratorstring" (made by scripts over a collection and a character).
#include "foundation/SwigBinding.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/CollectionBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::IItemGenerator;
using tavra::ILibraryGenerator;
using tavra::ItemGeneratorBase;
using tavra::LibraryGenerator;
using tavra::Movie;

// Gives scripts two classes per element type: the generator base, with its data and collection
// access, and the library generator that derives from it. One template builds both bindings, and
// two static instances at the end run it for int and for string. The collection getter and setter
// are named once here, so the methods and the Collection attribute share the same functions.
template <class T>
constexpr lua_CFunction GetCollection = &tavra::swig::GetGeneratorCollection<ItemGeneratorBase<T>, T>;
template <class T>
constexpr lua_CFunction SetCollection = &tavra::swig::SetGeneratorCollection<ItemGeneratorBase<T>, T>;

template <class T>
struct GeneratorClasses {
    // basePretty is used twice, as the base class's own type name and as the name in the library
    // class's base entry, so the two cannot drift apart. The library class lists no methods of its
    // own: data and collection access come through that base.
    GeneratorClasses(const char *baseName, const char *basePretty, const char *libraryName, const char *libraryPretty)
        : base(tavra::swig::EngineModule(), {
              .name = baseName,
              .pretty = basePretty,
              .destructor = DeleteObject<ItemGeneratorBase<T>>,
              .methods = {
                  {"GetData", Dependent<&ItemGeneratorBase<T>::GetData>},
                  {"GetDataForItem", Dependent<&ItemGeneratorBase<T>::GetDataForItem>},
                  {"GetCollectionSwig", GetCollection<T>},
                  {"SetCollectionSwig", SetCollection<T>},
              },
              .attributes = {
                  {"Collection", GetCollection<T>, SetCollection<T>},
              },
              .bases = {Base<ItemGeneratorBase<T>, IItemGenerator>("tavra::IItemGenerator *")},
          }),
          library(tavra::swig::EngineModule(), {
              .name = libraryName,
              .pretty = libraryPretty,
              .constructor = Constructor<LibraryGenerator<T>, ICollection<T> *, Movie *, Bstrlib::BString, int>,
              .destructor = DeleteObject<LibraryGenerator<T>>,
              .methods = {},
              .attributes = {},
              .bases = {Base<LibraryGenerator<T>, ItemGeneratorBase<T>>(basePretty),
                        Base<LibraryGenerator<T>, ILibraryGenerator>("tavra::ILibraryGenerator *")},
              .scriptType = &LibraryGenerator<T>::s_pvSwigType,
          })
    {
    }

    // Members are built in declaration order, so the base class is bound before the library class
    // that refers to it. Keep this order.
    ClassBinding<ItemGeneratorBase<T>> base;
    ClassBinding<LibraryGenerator<T>> library;
};

const GeneratorClasses<int> s_int("ItemGeneratorBaseint", "tavra::ItemGeneratorBase<int > *", "LibraryGeneratorint",
                                  "tavra::LibraryGenerator<int > *");
// The script names say "string" while the C++ element type is Bstrlib::BString. The names are
// plain text, and nothing checks them against the type.
const GeneratorClasses<Bstrlib::BString> s_string("ItemGeneratorBasestring", "tavra::ItemGeneratorBase<string > *",
                                                  "LibraryGeneratorstring", "tavra::LibraryGenerator<string > *");

} // namespace
