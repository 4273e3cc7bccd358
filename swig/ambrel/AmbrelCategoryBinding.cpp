// Script classes "AmbrelCategory" (one downloads category and its thumbnail),
// "SimpleCollectionAmbrelCategory" and the category collection and generators.
#include "foundation/SwigBinding.h"
#include "operators/ambrel/AmbrelCategory.h"
#include "operators/ambrel/AmbrelDownloadsWrapper.h"
#include "swig/GeneratorBinding.h"
#include "swig/ServiceBindings.h"
#include "swig/ambrel/ambrelluabindings.h"

#include <new>

namespace Trelin::swig {

// The body is empty because only the reference matters: OpenAmbrelModule calls this, so the linker
// has to keep this object file, and with it the static objects below that register the category
// classes.
void LinkAmbrelCategoryBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Operators::Ambrel::AmbrelCategory;
using Trelin::Operators::Ambrel::AmbrelCategoryCollection;

// GetCategoryId goes through Integer16, so a script sees only the low 16 bits as a signed number:
// an id of 65,537 would read as 1.
const ClassBinding<AmbrelCategory> s_category(AmbrelModule(), {
    .name = "AmbrelCategory",
    .pretty = "Trelin::Operators::Ambrel::AmbrelCategory *",
    .destructor = DeleteObject<AmbrelCategory>,
    .methods = {
        {"GetCategoryName", Method<&AmbrelCategory::GetCategoryName>},
        {"GetCategoryIcon", Method<&AmbrelCategory::GetCategoryIcon>},
        {"GetCategoryId", Integer16<&AmbrelCategory::GetCategoryId>},
        {"GetThumbnailIcon", Method<&AmbrelCategory::GetThumbnailIcon>},
        {"GetThumbnailTitle", Method<&AmbrelCategory::GetThumbnailTitle>},
        {"GetThumbnailCopyright", Method<&AmbrelCategory::GetThumbnailCopyright>},
        {"GetThubmnailIsNew", Method<&AmbrelCategory::GetThubmnailIsNew>},
    },
    .scriptType = &AmbrelCategory::s_pvSwigType,
});

// The collection's pretty name is the same text that s_simpleCollection gives for its base, so a
// change to one belongs in both.
const GeneratorBinding<AmbrelCategory> s_generators(AmbrelModule(), {
    .collection = "ICollectionAmbrelCategory",
    .collectionPretty = "ICollection<Trelin::Operators::Ambrel::AmbrelCategory > *",
    .base = "ItemGeneratorBaseAmbrelCategory",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::Operators::Ambrel::AmbrelCategory > *",
    .library = "LibraryGeneratorAmbrelCategory",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::Operators::Ambrel::AmbrelCategory > *",
    .serviceArguments = true,
});

// The script's value holds the collection's first reference.
int NewCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *collection = new (std::nothrow) AmbrelCategoryCollection;
        // The nothrow new gives null when memory runs out. The script then receives nil, and the
        // return comes before AddReference could be handed a null pointer.
        if (!collection) {
            lua_pushnil(L);
            return 1;
        }
        // The reference is counted before the push, so once the script's owning value exists there
        // is a count for ReleaseCounted to give back.
        AddReference(collection);
        PushObject(L, collection, Type<AmbrelCategoryCollection>::descriptor, true);
        return 1;
    });
}

// Ownership here is by count, not by deletion: the destructor is ReleaseCounted, so a collection
// that C++ code still holds a reference to outlives the script's value. DeleteObject, as used for
// AmbrelCategory, would ignore those other holders.
const ClassBinding<AmbrelCategoryCollection> s_simpleCollection(AmbrelModule(), {
    .name = "SimpleCollectionAmbrelCategory",
    .pretty = "Trelin::SimpleCollection<Trelin::Operators::Ambrel::AmbrelCategory > *",
    .constructor = &NewCollection,
    .destructor = &ReleaseCounted<AmbrelCategoryCollection>,
    .methods = {
        {"GetCount", Integer16<&AmbrelCategoryCollection::GetCount>},
        {"GetItem", Dependent<&AmbrelCategoryCollection::GetItem>},
        {"AddItem", Method<&AmbrelCategoryCollection::AddItem>},
    },
    .bases = {Base<AmbrelCategoryCollection, ICollection<AmbrelCategory>>(
        "ICollection<Trelin::Operators::Ambrel::AmbrelCategory > *")},
});

} // namespace

} // namespace Trelin::swig
