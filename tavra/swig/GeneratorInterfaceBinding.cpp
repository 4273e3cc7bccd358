// Script classes of the generator interfaces: "IGenerator" (clean-up tuning),
// "IItemGenerator" (the random-access family), "ISequentialItemGenerator" (the
// sequential family) and "ILibraryGenerator" (head and tail components).
#include "foundation/SwigBinding.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/Movie.h"
#include "tavra/swig/tavraluabindings.h"

#include <string>

namespace {

using namespace lodrin::swig;
using tavra::IGenerator;
using tavra::IItemGenerator;
using tavra::ILibraryGenerator;
using tavra::ISequentialItemGenerator;

// The tables read as tables.
// clang-format off
const ClassBinding<IGenerator> s_generator(tavra::swig::EngineModule(), {
    .name = "IGenerator",
    .pretty = "tavra::IGenerator *",
    .destructor = DeleteObject<IGenerator>,
    .methods = {
        {"HintDelayVirtualization", Method<&IGenerator::HintDelayVirtualization>},
        {"HintEnableVirtualization", Method<&IGenerator::HintEnableVirtualization>},
        {"GetForceImmediateCleanup", Query<&IGenerator::GetForceImmediateCleanup>},
        {"SetForceImmediateCleanup", Method<&IGenerator::SetForceImmediateCleanup>},
        {"GetMaximumItemsPendingCleanup", Query<&IGenerator::GetMaximumItemsPendingCleanup>},
        {"SetMaximumItemsPendingCleanup", Method<&IGenerator::SetMaximumItemsPendingCleanup>},
        {"GetCleanupIdleDelay", Query<&IGenerator::GetCleanupIdleDelay>},
        {"SetCleanupIdleDelay", Method<&IGenerator::SetCleanupIdleDelay>},
    },
    .attributes = {
        {"ForceImmediateCleanup", Method<&IGenerator::GetForceImmediateCleanup>, Method<&IGenerator::SetForceImmediateCleanup>},
        {"MaximumItemsPendingCleanup", Method<&IGenerator::GetMaximumItemsPendingCleanup>,
         Method<&IGenerator::SetMaximumItemsPendingCleanup>},
        {"CleanupIdleDelay", Method<&IGenerator::GetCleanupIdleDelay>, Method<&IGenerator::SetCleanupIdleDelay>},
    },
    .bases = {Base<IGenerator, ICollectionNotify>("ICollectionNotify *")},
    .scriptType = &IGenerator::s_pvSwigType,
});

// In the method table the plain reads are bound with Query and the calls that act with Method; the
// attributes use Method for both directions. The seven event attributes have nullptr as setter, so
// a script can fetch an event to connect to it but cannot replace it. SelectedIndex is written
// through SelectIndex, the same call as the method, so both ways of selecting stay the same. The
// clean-up settings come from the IGenerator base, and GetCount from ICollectionNotify behind it.
const ClassBinding<IItemGenerator> s_itemGenerator(tavra::swig::EngineModule(), {
    .name = "IItemGenerator",
    .pretty = "tavra::IItemGenerator *",
    .destructor = DeleteObject<IItemGenerator>,
    .methods = {
        {"RealizeItem", Method<&IItemGenerator::RealizeItem>},
        {"VirtualizeItem", Method<&IItemGenerator::VirtualizeItem>},
        {"GetItem", Query<&IItemGenerator::GetItem>},
        {"Reset", Method<&IItemGenerator::Reset>},
        {"SelectObject", Method<&IItemGenerator::SelectObject>},
        {"GetIndexForItem", Query<&IItemGenerator::GetIndexForItem>},
        {"GetChildNodeFromObject", Query<&IItemGenerator::GetChildNodeFromObject>},
        {"GetSelectedIndex", Query<&IItemGenerator::GetSelectedIndex>},
        {"SelectIndex", Method<&IItemGenerator::SelectIndex>},
        {"GetRecycleItems", Query<&IItemGenerator::GetRecycleItems>},
        {"SetRecycleItems", Method<&IItemGenerator::SetRecycleItems>},
        {"GetSelectedIndexChanged", Query<&IItemGenerator::GetSelectedIndexChanged>},
        {"GetItemCreated", Query<&IItemGenerator::GetItemCreated>},
        {"GetItemDestroyed", Query<&IItemGenerator::GetItemDestroyed>},
        {"GetHeadItemCreated", Query<&IItemGenerator::GetHeadItemCreated>},
        {"GetHeadItemDestroyed", Query<&IItemGenerator::GetHeadItemDestroyed>},
        {"GetTailItemCreated", Query<&IItemGenerator::GetTailItemCreated>},
        {"GetTailItemDestroyed", Query<&IItemGenerator::GetTailItemDestroyed>},
    },
    .attributes = {
        {"SelectedIndex", Method<&IItemGenerator::GetSelectedIndex>, Method<&IItemGenerator::SelectIndex>},
        {"RecycleItems", Method<&IItemGenerator::GetRecycleItems>, Method<&IItemGenerator::SetRecycleItems>},
        {"SelectedIndexChanged", Method<&IItemGenerator::GetSelectedIndexChanged>, nullptr},
        {"ItemCreated", Method<&IItemGenerator::GetItemCreated>, nullptr},
        {"ItemDestroyed", Method<&IItemGenerator::GetItemDestroyed>, nullptr},
        {"HeadItemCreated", Method<&IItemGenerator::GetHeadItemCreated>, nullptr},
        {"HeadItemDestroyed", Method<&IItemGenerator::GetHeadItemDestroyed>, nullptr},
        {"TailItemCreated", Method<&IItemGenerator::GetTailItemCreated>, nullptr},
        {"TailItemDestroyed", Method<&IItemGenerator::GetTailItemDestroyed>, nullptr},
    },
    .bases = {Base<IItemGenerator, IGenerator>("tavra::IGenerator *")},
    .scriptType = &IItemGenerator::s_pvSwigType,
});

// A start outside the collection is a script error rather than an empty run.
int SetStartIndex(lua_State *L)
{
    // The range error below is thrown as a C++ exception, so the whole body has to run inside
    // Guard, which stands between it and the Lua caller.
    return Guard(L, [L]() -> int {
        // The pointer is used without a null test, unlike the setters built on ObjectArg, since
        // the range check needs a live generator to ask for its count.
        auto *self = SelfArg<ISequentialItemGenerator>(L);
        // The index is zero-based and is passed on without a shift, so 0 names the first element,
        // unlike the usual count from 1 in Lua tables.
        const int index = Arg<int>(L, 2);
        // Valid values run from 0 to GetCount() - 1. With 5 elements, 0 and 4 pass while -1 and 5
        // throw, and the message for 5 ends in "index 5 is outside the collection of 5 elements".
        // With an empty collection even 0 throws, so a script has to fill the collection before it
        // sets a start.
        if (index < 0 || index >= self->GetCount())
            throw std::out_of_range("ISequentialItemGenerator_SetStartIndex: index " + std::to_string(index) +
                                    " is outside the collection of " + std::to_string(self->GetCount()) + " elements");
        // Reached only with an index that was inside the collection a moment ago. The check
        // belongs to this script entry, so C++ code calling the member directly does not pass
        // through it.
        self->SetStartIndex(index);
        return 0;
    });
}

// SetStartIndex is bound to the checking function above; binding the member through Method like
// its neighbours would drop the range error. SelectedIndex is written through SelectRealizedIndex,
// where IItemGenerator uses SelectIndex, so the attribute of the same name leads to a different
// call in each family. GetItem is bound with Method here but with Query in IItemGenerator, so do
// not copy entries from one table to the other unchecked.
const ClassBinding<ISequentialItemGenerator> s_sequentialGenerator(tavra::swig::EngineModule(), {
    .name = "ISequentialItemGenerator",
    .pretty = "tavra::ISequentialItemGenerator *",
    .destructor = DeleteObject<ISequentialItemGenerator>,
    .methods = {
        {"IsInitialized", Query<&ISequentialItemGenerator::IsInitialized>},
        {"SetStartIndex", &SetStartIndex},
        {"MovePreviousHead", Method<&ISequentialItemGenerator::MovePreviousHead>},
        {"MoveNextTail", Method<&ISequentialItemGenerator::MoveNextTail>},
        {"MoveNextHead", Method<&ISequentialItemGenerator::MoveNextHead>},
        {"MovePreviousTail", Method<&ISequentialItemGenerator::MovePreviousTail>},
        {"GetRealizedItemCount", Query<&ISequentialItemGenerator::GetRealizedItemCount>},
        {"RealizedIndexToCollectionIndex", Query<&ISequentialItemGenerator::RealizedIndexToCollectionIndex>},
        {"GetItem", Method<&ISequentialItemGenerator::GetItem>},
        {"IsRealizedItemAHeader", Query<&ISequentialItemGenerator::IsRealizedItemAHeader>},
        {"GetRealizedIndexForItem", Query<&ISequentialItemGenerator::GetRealizedIndexForItem>},
        {"GetChildNodeFromObject", Query<&ISequentialItemGenerator::GetChildNodeFromObject>},
        {"GetSelectedIndex", Query<&ISequentialItemGenerator::GetSelectedIndex>},
        {"SelectRealizedIndex", Method<&ISequentialItemGenerator::SelectRealizedIndex>},
        {"GetRecycleItems", Query<&ISequentialItemGenerator::GetRecycleItems>},
        {"SetRecycleItems", Method<&ISequentialItemGenerator::SetRecycleItems>},
        {"GetRecycleHeaders", Query<&ISequentialItemGenerator::GetRecycleHeaders>},
        {"SetRecycleHeaders", Method<&ISequentialItemGenerator::SetRecycleHeaders>},
    },
    .attributes = {
        {"SelectedIndex", Method<&ISequentialItemGenerator::GetSelectedIndex>,
         Method<&ISequentialItemGenerator::SelectRealizedIndex>},
        {"RecycleItems", Method<&ISequentialItemGenerator::GetRecycleItems>,
         Method<&ISequentialItemGenerator::SetRecycleItems>},
        {"RecycleHeaders", Method<&ISequentialItemGenerator::GetRecycleHeaders>,
         Method<&ISequentialItemGenerator::SetRecycleHeaders>},
    },
    .bases = {Base<ISequentialItemGenerator, IGenerator>("tavra::IGenerator *")},
    .scriptType = &ISequentialItemGenerator::s_pvSwigType,
});

// (movie, library name, character id): the generator finds libraries through the
// movie it was made with, so the movie is only checked here.
template <void (ILibraryGenerator::*Set)(const Bstrlib::BString &, int)>
int SetComponent(lua_State *L)
{
    // The member to call is a template argument, so head and tail share one body and one argument
    // order: 1 the generator, 2 the movie, 3 the library name, 4 the character id.
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<ILibraryGenerator>(L);
        // The result is dropped because the call is wanted for its check of argument 2; without it
        // any value would pass in the movie's place. As a statement of its own it also runs before
        // the name and the id are read. Those two are arguments of a single call, whose order of
        // evaluation C++ leaves open, so when both are wrong either may be reported.
        ObjectArg<tavra::Movie>(L, 2);
        (self->*Set)(Arg<Bstrlib::BString>(L, 3), Arg<int>(L, 4));
        // Set returns void, so the script gets no value that tells whether the component was
        // found.
        return 0;
    });
}

// No base is listed, so this class stands apart from the IGenerator chain in script: the clean-up
// settings and GetCount are not reached through it. There are no getters either, so a script can
// set the head and tail components but not read them back.
const ClassBinding<ILibraryGenerator> s_libraryGenerator(tavra::swig::EngineModule(), {
    .name = "ILibraryGenerator",
    .pretty = "tavra::ILibraryGenerator *",
    .destructor = DeleteObject<ILibraryGenerator>,
    .methods = {
        {"SetHeadItemComponent", &SetComponent<&ILibraryGenerator::SetHeadItemComponent>},
        {"SetTailItemComponent", &SetComponent<&ILibraryGenerator::SetTailItemComponent>},
    },
});

// clang-format on
} // namespace
