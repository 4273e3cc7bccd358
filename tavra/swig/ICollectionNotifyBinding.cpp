// Script class "ICollectionNotify": the count and the five change events that
// every collection, query result and item generator shares.
#include "foundation/ICollectionNotify.h"
#include "foundation/SwigBinding.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;

// The tables read as tables.
// clang-format off
const ClassBinding<ICollectionNotify> s_collectionNotify(tavra::swig::EngineModule(), {
    .name = "ICollectionNotify",
    .pretty = "ICollectionNotify *",
    .destructor = DeleteObject<ICollectionNotify>,
    .methods = {
        {"GetCount", Query<&ICollectionNotify::GetCount>},
    },
    .attributes = {
        {"ItemsAdded", Method<&ICollectionNotify::GetItemsAdded>, nullptr},
        {"ItemsRemoved", Method<&ICollectionNotify::GetItemsRemoved>, nullptr},
        {"ItemsReplaced", Method<&ICollectionNotify::GetItemsReplaced>, nullptr},
        {"ItemsMoved", Method<&ICollectionNotify::GetItemsMoved>, nullptr},
        {"CollectionReset", Method<&ICollectionNotify::GetCollectionReset>, nullptr},
    },
});

// clang-format on
} // namespace
