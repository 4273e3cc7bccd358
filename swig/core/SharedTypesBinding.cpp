// Types the engine's module binds and this module hands out or takes: one
// descriptor per name for both modules, so such values carry the engine's classes.
#include "foundation/Event.h"
#include "foundation/ICollectionNotify.h"
#include "foundation/SwigBinding.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/include/Asset.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/ILibraryGenerator.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Node.h"
#include "tavra/include/SceneGraphObject.h"
#include "tavra/include/URL.h"
#include "tavra/include/WebURL.h"

namespace {

using namespace lodrin::swig;
using Trelin::swig::CoreModule;

const TypeDeclaration<lodrin::URL> s_url(CoreModule(), "lodrin::URL *");
const TypeDeclaration<lodrin::WebURL> s_webUrl(CoreModule(), "lodrin::WebURL *");
const TypeDeclaration<lodrin::detail::ILuaEvent> s_event(CoreModule(), "lodrin::detail::ILuaEvent *");
const TypeDeclaration<tavra::Asset> s_asset(CoreModule(), "tavra::Asset *");
const TypeDeclaration<tavra::SceneGraphObject> s_sceneGraphObject(CoreModule(), "tavra::SceneGraphObject *");
const TypeDeclaration<tavra::Node> s_node(CoreModule(), "tavra::Node *");
const TypeDeclaration<tavra::Component> s_component(CoreModule(), "tavra::Component *");
const TypeDeclaration<tavra::Group> s_group(CoreModule(), "tavra::Group *");
const TypeDeclaration<tavra::Movie> s_movie(CoreModule(), "tavra::Movie *");
const TypeDeclaration<tavra::IListItem> s_listItem(CoreModule(), "tavra::IListItem *");
const TypeDeclaration<ICollectionNotify> s_collectionNotify(CoreModule(), "ICollectionNotify *");
const TypeDeclaration<tavra::IItemGenerator> s_itemGenerator(CoreModule(), "tavra::IItemGenerator *");
const TypeDeclaration<tavra::ILibraryGenerator> s_libraryGenerator(CoreModule(), "tavra::ILibraryGenerator *");

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkSharedTypesBinding() {}
