// Script classes of the launch items: "LaunchItem" and its six kinds, and the
// programs page's active index ("ProgramItem_GetActiveIndex" and the setter).
#include "foundation/SwigBinding.h"
#include "services/launcher/CompositeItem.h"
#include "services/launcher/OperatorItem.h"
#include "services/launcher/PhoneItem.h"
#include "services/launcher/ProgramFolderItem.h"
#include "services/launcher/ProgramItem.h"
#include "services/launcher/TrelinItem.h"
#include "swig/ServiceBindings.h"
#include "swig/launcher/launcherluabindings.h"
#include "tavra/include/Image.h"
#include "tavra/include/Node.h"

namespace Trelin::swig {

// Empty: a call to it refers to this file, so the linker keeps the object and the static bindings
// below get to register.
void LinkLaunchItemBinding() {}

namespace {

using namespace lodrin::swig;
using namespace Qxv::Services::Launcher;

// Declared by name only, with no members for scripts in this file. The declarations name the
// module's pointer types for pictures and nodes.
const TypeDeclaration<tavra::Image> s_image(LauncherModule(), "tavra::Image *");
const TypeDeclaration<tavra::Node> s_node(LauncherModule(), "tavra::Node *");

// One text for the class record of LaunchItem and for the base entry of each of the six kinds. The
// base is named by this string, so sharing the constant keeps the kinds tied to the same type.
constexpr const char *kItemPretty = "Qxv::Services::Launcher::LaunchItem *";

// The common part of the six kinds, with neither constructor nor destructor, so scripts cannot
// make or delete a bare LaunchItem through it. Launch is not among these methods: each kind lists
// its own. Name, index and icon calls on a kind are found here through its base entry, so a method
// added here reaches all six. Statics of one file are constructed from top to bottom, which puts
// this record ahead of the kinds.
const ClassBinding<LaunchItem> s_item(LauncherModule(),
                                      {
                                          .name = "LaunchItem",
                                          .pretty = kItemPretty,
                                          .methods =
                                              {
                                                  {"GetIcon", Method<&LaunchItem::GetIcon>},
                                                  {"ClearIcon", Method<&LaunchItem::ClearIcon>},
                                                  {"GetName", Method<&LaunchItem::GetName>},
                                                  {"GetLaunchFailure", Method<&LaunchItem::GetLaunchFailure>},
                                                  {"SetName", Method<&LaunchItem::SetName>},
                                                  {"GetIndex", Method<&LaunchItem::GetIndex>},
                                                  {"SetIndex", Method<&LaunchItem::SetIndex>},
                                              },
                                      });

// The second template argument fixes the receiver's type. In C++ a pointer to an inherited member
// has the type of the class that declares it, so &ProgramItem::GetPath would stand for that class
// if the method is inherited, and the wrapper would look for the wrong receiver. Naming
// ProgramItem keeps the check on the type scripts really hold.
const ClassBinding<ProgramItem> s_program(LauncherModule(),
                                          {
                                              .name = "ProgramItem",
                                              .pretty = "Qxv::Services::Launcher::ProgramItem *",
                                              .constructor = Constructor<ProgramItem>,
                                              .destructor = DeleteObject<ProgramItem>,
                                              .methods =
                                                  {
                                                      {"GetPath", Method<&ProgramItem::GetPath, ProgramItem>},
                                                      {"SetPath", Method<&ProgramItem::SetPath, ProgramItem>},
                                                      {"GetIconPath", Method<&ProgramItem::GetIconPath, ProgramItem>},
                                                      {"SetIconPath", Method<&ProgramItem::SetIconPath, ProgramItem>},
                                                      {"Launch", Method<&ProgramItem::Launch>},
                                                  },
                                              .bases = {Base<ProgramItem, LaunchItem>(kItemPretty)},
                                              .scriptType = &ProgramItem::s_pvSwigType,
                                          });

// As in ProgramItem, the path methods name their receiver. ReadOnly is offered both as a method
// and as an attribute over the same getter, and assigning to the attribute is refused.
const ClassBinding<CompositeItem>
    s_composite(LauncherModule(),
                {
                    .name = "CompositeItem",
                    .pretty = "Qxv::Services::Launcher::CompositeItem *",
                    .constructor = Constructor<CompositeItem>,
                    .destructor = DeleteObject<CompositeItem>,
                    .methods =
                        {
                            {"GetPath", Method<&CompositeItem::GetPath, CompositeItem>},
                            {"SetPath", Method<&CompositeItem::SetPath, CompositeItem>},
                            {"GetIconPath", Method<&CompositeItem::GetIconPath, CompositeItem>},
                            {"SetIconPath", Method<&CompositeItem::SetIconPath, CompositeItem>},
                            {"GetReadOnly", Method<&CompositeItem::GetReadOnly>},
                            {"Launch", Method<&CompositeItem::Launch>},
                        },
                    .attributes = {{"ReadOnly", Method<&CompositeItem::GetReadOnly>, &RefuseAssignment}},
                    .bases = {Base<CompositeItem, LaunchItem>(kItemPretty)},
                    .scriptType = &CompositeItem::s_pvSwigType,
                });

// Scripts make a folder item with no arguments or with two strings; a single string fits neither
// form. The text "new_ProgramFolderItem" names the overload set as a whole. The path methods here
// leave out the receiver argument, so it follows from the member pointers themselves.
const ClassBinding<ProgramFolderItem> s_folder(LauncherModule(), {
    .name = "ProgramFolderItem",
    .pretty = "Qxv::Services::Launcher::ProgramFolderItem *",
    .constructor = Overloads<"new_ProgramFolderItem", New<ProgramFolderItem>,
                             New<ProgramFolderItem, Bstrlib::BString, Bstrlib::BString>>,
    .destructor = DeleteObject<ProgramFolderItem>,
    .methods = {
        {"GetPath", Method<&ProgramFolderItem::GetPath>},
        {"SetPath", Method<&ProgramFolderItem::SetPath>},
        {"Launch", Method<&ProgramFolderItem::Launch>},
    },
    .bases = {Base<ProgramFolderItem, LaunchItem>(kItemPretty)},
    .scriptType = &ProgramFolderItem::s_pvSwigType,
});

// Binds no path methods: a script that treats all kinds alike cannot call GetPath on this one.
// Attach exists for this kind alone.
const ClassBinding<TrelinItem> s_trelin(LauncherModule(), {
    .name = "TrelinItem",
    .pretty = "Qxv::Services::Launcher::TrelinItem *",
    .constructor = Constructor<TrelinItem>,
    .destructor = DeleteObject<TrelinItem>,
    .methods = {
        {"Launch", Method<&TrelinItem::Launch>},
        {"Attach", Method<&TrelinItem::Attach>},
    },
    .bases = {Base<TrelinItem, LaunchItem>(kItemPretty)},
    .scriptType = &TrelinItem::s_pvSwigType,
});

// Offers the same methods as ProgramItem, each with the receiver named for the same reason. The
// two lists are separate, so a path method added to one does not show up in the other.
const ClassBinding<OperatorItem>
    s_operator(LauncherModule(), {
                                     .name = "OperatorItem",
                                     .pretty = "Qxv::Services::Launcher::OperatorItem *",
                                     .constructor = Constructor<OperatorItem>,
                                     .destructor = DeleteObject<OperatorItem>,
                                     .methods =
                                         {
                                             {"GetPath", Method<&OperatorItem::GetPath, OperatorItem>},
                                             {"SetPath", Method<&OperatorItem::SetPath, OperatorItem>},
                                             {"GetIconPath", Method<&OperatorItem::GetIconPath, OperatorItem>},
                                             {"SetIconPath", Method<&OperatorItem::SetIconPath, OperatorItem>},
                                             {"Launch", Method<&OperatorItem::Launch>},
                                         },
                                     .bases = {Base<OperatorItem, LaunchItem>(kItemPretty)},
                                     .scriptType = &OperatorItem::s_pvSwigType,
                                 });

// Launch is the only method of its own; name, index, icon and launch failure come from LaunchItem.
const ClassBinding<PhoneItem> s_phone(LauncherModule(), {
    .name = "PhoneItem",
    .pretty = "Qxv::Services::Launcher::PhoneItem *",
    .constructor = Constructor<PhoneItem>,
    .destructor = DeleteObject<PhoneItem>,
    .methods = {{"Launch", Method<&PhoneItem::Launch>}},
    .bases = {Base<PhoneItem, LaunchItem>(kItemPretty)},
    .scriptType = &PhoneItem::s_pvSwigType,
});

// Takes no object: the active index is asked of the class ProgramItem, so there is one value for
// the program and not one per item.
int GetActiveIndex() { return ProgramItem::GetActiveIndex(); }
// Passes the index on unchanged to the same class-wide value that GetActiveIndex reads.
void SetActiveIndex(int index) { ProgramItem::SetActiveIndex(index); }

// Both are registered as plain functions of the module, outside the ProgramItem class record.
// Scripts call them by the full name without an item, as in ProgramItem_SetActiveIndex(2).
const FunctionBinding s_getActive(LauncherModule(), "ProgramItem_GetActiveIndex", Function<&GetActiveIndex>);
const FunctionBinding s_setActive(LauncherModule(), "ProgramItem_SetActiveIndex", Function<&SetActiveIndex>);

} // namespace

} // namespace Trelin::swig
