// Per launch item kind: the collection interface ("ICollectionProgramItem"), the
// managers' collection ("ProgramItemCollection"), the manager ("ProgramManager",
// with "ProgramManager_Instance") and the list generators ("ProgramItemGenerator",
// "ProgramLibraryGenerator"); the same for the five other kinds.
#include "foundation/SwigBinding.h"
#include "services/launcher/LaunchItemGenerators.h"
#include "services/launcher/LaunchManagers.h"
#include "swig/DependentEvent.h"
#include "swig/GeneratorBinding.h"
#include "swig/launcher/LaunchRecords.h"
#include "swig/ServiceBindings.h"
#include "swig/launcher/launcherluabindings.h"

#include <string>

namespace Trelin::swig {

// Empty: a call to it keeps this file in the program, and with it the six Kind objects at the end.
void LinkLaunchManagerBinding() {}

namespace {

using namespace lodrin::swig;
using namespace Qxv::Services::Launcher;

template <class Item>
int GetItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ICollection<Item>>(L);
        const Item *record = self->GetItem(Arg<int>(L, 2));
        // The 1 is the stack slot of the collection the record came from, and ListOf turns that
        // collection into the list passed along with it.
        PushRecord(L, record, ListOf<Item>(self), 1);
        return 1;
    });
}

// Whether a generator has head and tail items: the template answers only its own
// kind, so the question is asked through a member pointer named from a subclass.
template <class Item>
struct HeadAndTail : tavra::ItemGeneratorBase<Item> {
    // C++ lets a subclass name a protected member only through itself, yet the resulting pointer
    // has the type of the base. It can therefore be applied to g, which is no HeadAndTail; no
    // object of this struct is ever made.
    static bool Head(tavra::ItemGeneratorBase<Item> &g) { return (g.*&HeadAndTail::HasHeadItem)(); }
    static bool Tail(tavra::ItemGeneratorBase<Item> &g) { return (g.*&HeadAndTail::HasTailItem)(); }
};

// The record behind a position of the generator; nil for its head and tail
// positions and for positions it does not have.
template <class Item>
const Item *RecordAt(tavra::ItemGeneratorBase<Item> &generator, int position)
{
    const int head = HeadAndTail<Item>::Head(generator) ? 1 : 0;
    // GetCount includes the head and tail items. With a count of 5 and both present, head is 1 and
    // records is 3, so positions 1 to 3 pass while 0 and 4 give null. With a count of 2 there are
    // no records and both positions give null. A negative position is always below head.
    const int records = generator.GetCount() - head - (HeadAndTail<Item>::Tail(generator) ? 1 : 0);
    if (position < head || position - head >= records)
        return nullptr;
    // GetData takes the generator's own position, head included, so head is not subtracted here.
    return generator.GetData(position);
}

template <class Item>
void PushGeneratorRecord(lua_State *L, tavra::ItemGeneratorBase<Item> &generator, const Item *record)
{
    // The collection is only asked for when there is a record; a null record needs no list and
    // becomes nil.
    PushRecord(L, record, record ? ListOf<Item>(generator.GetCollection().get()) : nullptr, 1);
}

template <class Item>
int GetData(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<Item>>(L);
        PushGeneratorRecord(L, *self, RecordAt(*self, Arg<int>(L, 2)));
        return 1;
    });
}

// nil for an object in no realized item of the generator.
template <class Item>
int GetDataForItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<tavra::ItemGeneratorBase<Item>>(L);
        tavra::Asset *asset = ObjectArg<tavra::Asset>(L, 2);
        const Item *record = nullptr;
        // The order matters: a null object is never looked up, and the index is only asked for
        // once the object is known to belong to a realized item. Going through RecordAt makes an
        // object in the head or tail item give nil as well.
        if (asset && self->GetChildNodeFromObject(asset))
            record = RecordAt(*self, self->GetIndexForItem(asset));
        PushGeneratorRecord(L, *self, record);
        return 1;
    });
}

template <class Item, class Builder>
int GetLaunchItems(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<LaunchManager<Item, Builder>>(L);
        PushAdopted(L, AdoptReference<LICollection<Item>>([self] {
                        // GetLaunchItems hands back a pointer that already carries a reference.
                        // The false makes intrusive_ptr take that one over; counting another would
                        // leave one that is never released, and the collection would stay alive
                        // for good. The reference then passes to the script's value, whose
                        // destructor releases it.
                        return boost::intrusive_ptr<LICollection<Item>>(self->GetLaunchItems(), false);
                    }));
        return 1;
    });
}

// Some of these pointers go into the class records as they are, so the texts must live as long as
// the bindings; string literals do.
struct KindNames {
    const char *item;            // "ProgramItem"
    const char *collection;      // "ProgramItemCollection"
    const char *manager;         // "ProgramManager"
    const char *generator;       // "ProgramItemGenerator"
    const char *library;         // "ProgramLibraryGenerator"
};

// Puts the item's name in place of the first '@': "ICollection<Qxv::Services::Launcher::@ > *"
// with "ProgramItem" gives "ICollection<Qxv::Services::Launcher::ProgramItem > *". The format must
// contain an '@', since without one find returns npos and replace throws std::out_of_range.
std::string Pretty(const char *format, const char *item)
{
    std::string text(format);
    text.replace(text.find('@'), 1, item);
    return text;
}

// Every script class of one kind. The pretty names are built once and kept here,
// as the class records point at them.
template <class Item, class Builder, LaunchManager<Item, Builder> *(*Instance)()>
struct Kind {
    using Manager = LaunchManager<Item, Builder>;

    // Builds the texts first, then registers the classes from the interface upwards. For
    // "ProgramItem" and "ProgramManager" the joined names are "ICollectionProgramItem" and
    // "ProgramManager_Instance". interfacePretty serves both as the interface's own name and as
    // the collection's base, which ties the two together.
    explicit Kind(const KindNames &n)
        : interfacePretty(Pretty("ICollection<Qxv::Services::Launcher::@ > *", n.item)),
          collectionPretty(Pretty("Qxv::Services::Launcher::LICollection<Qxv::Services::Launcher::@ > *", n.item)),
          managerPretty(Pretty("Qxv::Services::Launcher::LaunchManager<Qxv::Services::Launcher::@ > *", n.item)),
          generatorPretty(Pretty("tavra::ItemGeneratorBase<Qxv::Services::Launcher::@ > *", n.item)),
          libraryPretty(Pretty("tavra::LibraryGenerator<Qxv::Services::Launcher::@ > *", n.item)),
          interfaceName(std::string("ICollection") + n.item),
          instanceName(std::string(n.manager) + "_Instance"),
          interface(LauncherModule(), {
              .name = interfaceName.c_str(),
              .pretty = interfacePretty.c_str(),
              .destructor = &ReleaseCounted<ICollection<Item>>,
              .methods = {{"GetItem", &GetItem<Item>}},
              .bases = {Base<ICollection<Item>, ICollectionNotify>("ICollectionNotify *")},
          }),
          collection(LauncherModule(), {
              .name = n.collection,
              .pretty = collectionPretty.c_str(),
              .destructor = &ReleaseCounted<LICollection<Item>>,
              .bases = {Base<LICollection<Item>, ICollection<Item>>(interfacePretty.c_str())},
          }),
          manager(LauncherModule(), {
              .name = n.manager,
              .pretty = managerPretty.c_str(),
              .methods = {
                  {"GetLaunchItems", &GetLaunchItems<Item, Builder>},
                  {"Update", Method<&Manager::Update>},
                  {"GetOnUpdate", DependentEvent<&Manager::OnUpdate>},
              },
              .attributes = {{"OnUpdate", DependentEvent<&Manager::OnUpdate>, &RefuseAssignment}},
          }),
          generators(LauncherModule(), {
              .base = n.generator,
              .basePretty = generatorPretty.c_str(),
              .library = n.library,
              .libraryPretty = libraryPretty.c_str(),
              .getData = &GetData<Item>,
              .getDataForItem = &GetDataForItem<Item>,
              .serviceArguments = true,
          }),
          instance(LauncherModule(), instanceName.c_str(), Function<Instance>)
    {
    }

    // Members are initialised in the order of declaration, so the strings have to stay ahead of
    // the bindings that take their c_str(). They must not be changed afterwards, nor the object
    // copied or moved, as the records point into them.
    std::string interfacePretty, collectionPretty, managerPretty, generatorPretty, libraryPretty, interfaceName,
        instanceName;
    ClassBinding<ICollection<Item>> interface;
    ClassBinding<LICollection<Item>> collection;
    // Has no constructor or destructor entry: scripts get the manager from the instance function
    // and do not own it.
    ClassBinding<Manager> manager;
    // The collection interface has a binding of its own above, so only the names of the two
    // generator classes go in, with the nil-giving GetData and GetDataForItem of this file.
    GeneratorBinding<Item> generators;
    FunctionBinding instance;
};

const Kind<ProgramItem, ProgramBuilder, &ProgramManager_Instance> s_programs({
    "ProgramItem", "ProgramItemCollection", "ProgramManager", "ProgramItemGenerator", "ProgramLibraryGenerator"});
// The names are spelled out because they do not all follow from the item's: this generator is
// "ProgramFolderGenerator", without "Item".
const Kind<ProgramFolderItem, ProgramFolderBuilder, &ProgramFolderManager_Instance> s_folders({
    "ProgramFolderItem", "ProgramFolderItemCollection", "ProgramFolderManager", "ProgramFolderGenerator",
    "ProgramFolderLibraryGenerator"});
const Kind<TrelinItem, TrelinBuilder, &TrelinManager_Instance> s_pages({
    "TrelinItem", "TrelinItemCollection", "TrelinManager", "TrelinItemGenerator", "TrelinLibraryGenerator"});
const Kind<OperatorItem, OperatorBuilder, &OperatorManager_Instance> s_operators({
    "OperatorItem", "OperatorItemCollection", "OperatorManager", "OperatorItemGenerator", "OperatorLibraryGenerator"});
const Kind<PhoneItem, PhoneBuilder, &PhoneManager_Instance> s_phones({
    "PhoneItem", "PhoneItemCollection", "PhoneManager", "PhoneItemGenerator", "PhoneLibraryGenerator"});
// The collection is "CompositeCollection" here, not "CompositeItemCollection"; scripts depend on
// the exact spelling.
const Kind<CompositeItem, CompositeBuilder, &CompositeManager_Instance> s_composites({
    "CompositeItem", "CompositeCollection", "CompositeManager", "CompositeItemGenerator", "CompositeLibraryGenerator"});

} // namespace

} // namespace Trelin::swig
