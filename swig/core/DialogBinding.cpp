// Script classes "DialogManager", "Dialog", "DialogRequest", "DialogResult",
// "DialogItem" and the dialog-item lists: showing, answering and leaving dialogs,
// and listing a simple dialog's items. A request ends with its dialog; a script
// that kept it gets an error.
#include "foundation/SwigBinding.h"
#include "shell/Dialog.h"
#include "shell/DialogItem.h"
#include "shell/DialogItemCollection.h"
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "shell/DialogResult.h"
#include "swig/GeneratorBinding.h"
#include "swig/core/LiveObjects.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Dialog;
using Trelin::DialogManager;
using Trelin::DialogRequest;
using Trelin::DialogItem;
using Trelin::DialogItemCollection;
using Trelin::DialogResult;


// Puts the dialog classes into the core module through static objects, each pairing script names
// with C++ member functions. The manager has neither constructor nor destructor here, so scripts
// work with one that C++ hands them. Calls that take a DialogRequest go through Live, which checks
// the request before the wrapped function runs. In DialogInComplete and DialogOutComplete the
// manager is argument 1 and the request argument 2, hence the position 2. The item lists further
// down also need casts, so that concrete collections are accepted as ICollection.
const ClassBinding<DialogManager> s_dialogManager(Trelin::swig::CoreModule(), {
    .name = "DialogManager",
    .pretty = "Trelin::DialogManager *",
    .methods = {
        {"GetDialog", Method<&DialogManager::GetDialog>},
        {"GetDialogTree", Method<&DialogManager::GetDialogTree>},
        {"CancelCurrentRequests", Method<&DialogManager::CancelCurrentRequests>},
        {"CurrentlyShowingDialog", Method<&DialogManager::CurrentlyShowingDialog>},
        {"DialogInComplete", Live<DialogRequest, Method<&DialogManager::DialogInComplete>, 2>},
        {"DialogOutComplete", Live<DialogRequest, Method<&DialogManager::DialogOutComplete>, 2>},
    },
    .attributes = {
        {"OnTopDialogIn", Method<&DialogManager::GetOnTopDialogIn>, nullptr},
        {"OnTopDialogOut", Method<&DialogManager::GetOnTopDialogOut>, nullptr},
        {"OnDialogIn", Method<&DialogManager::GetOnDialogIn>, nullptr},
        {"OnDialogOut", Method<&DialogManager::GetOnDialogOut>, nullptr},
    },
    .scriptType = &DialogManager::s_pvSwigType,
});

// The URL attribute and the GetPath method share one getter, so both give the same value under
// different names. The attribute has no setter.
const ClassBinding<Dialog> s_dialog(Trelin::swig::CoreModule(), {
    .name = "Dialog",
    .pretty = "Trelin::Dialog *",
    .methods = {
        {"GetPath", Method<&Dialog::GetPath>},
    },
    .attributes = {
        {"URL", Method<&Dialog::GetPath>, nullptr},
    },
    .scriptType = &Dialog::s_pvSwigType,
});

// Each entry is wrapped in Live at its default position 1, the request itself. If a script keeps a
// request and calls GetURL after it has ended, CheckLive raises "the dialog request has ended" and
// GetURL is not entered. A new method or attribute needs the same wrapper, or it would reach the
// object without that check. There is no destructor, because a script does not decide how long a
// request lives.
const ClassBinding<DialogRequest> s_dialogRequest(Trelin::swig::CoreModule(), {
    .name = "DialogRequest",
    .pretty = "Trelin::DialogRequest *",
    .methods = {
        {"GetURL", Live<DialogRequest, Method<&DialogRequest::GetURL>>},
        {"GetResult", Live<DialogRequest, Method<&DialogRequest::GetResult>>},
        {"Show", Live<DialogRequest, Method<&DialogRequest::Show>>},
        {"Exit", Live<DialogRequest, Method<&DialogRequest::Exit>>},
        {"GetType", Live<DialogRequest, Method<&DialogRequest::GetType>>},
        {"GetDialog", Live<DialogRequest, Method<&DialogRequest::GetDialog>>},
    },
    .attributes = {
        {"URL", Live<DialogRequest, Method<&DialogRequest::GetURL>>, nullptr},
        {"Result", Live<DialogRequest, Method<&DialogRequest::GetResult>>, nullptr},
        {"OnShow", Live<DialogRequest, Method<&DialogRequest::GetOnShow>>, nullptr},
        {"OnExit", Live<DialogRequest, Method<&DialogRequest::GetOnExit>>, nullptr},
    },
    .scriptType = &DialogRequest::s_pvSwigType,
});

// Unlike the request, a result has a destructor entry, which deletes a result that a script owns.
// With no constructor entry, scripts cannot create one through this class. Exit type and user
// value can be written, and each attribute shares its getter and setter with the methods, so both
// routes change the same state.
const ClassBinding<DialogResult> s_dialogResult(Trelin::swig::CoreModule(), {
    .name = "DialogResult",
    .pretty = "Trelin::DialogResult *",
    .destructor = DeleteObject<DialogResult>,
    .methods = {
        {"GetExitType", Method<&DialogResult::GetExitType>},
        {"SetExitType", Method<&DialogResult::SetExitType>},
        {"GetUserValue", Method<&DialogResult::GetUserValue>},
        {"SetUserValue", Method<&DialogResult::SetUserValue>},
    },
    .attributes = {
        {"ExitType", Method<&DialogResult::GetExitType>, Method<&DialogResult::SetExitType>},
        {"UserValue", Method<&DialogResult::GetUserValue>, Method<&DialogResult::SetUserValue>},
    },
    .scriptType = &DialogResult::s_pvSwigType,
});

// Read-only for scripts: the attributes have no setters. The children are offered as a method and
// not as an attribute, while HasChildren is available both ways.
const ClassBinding<DialogItem> s_dialogItem(Trelin::swig::CoreModule(), {
    .name = "DialogItem",
    .pretty = "Trelin::DialogItem *",
    .methods = {
        {"GetHasChildren", Method<&DialogItem::GetHasChildren>},
        {"GetName", Method<&DialogItem::GetName>},
        {"GetTitle", Method<&DialogItem::GetTitle>},
        {"GetChildren", Method<&DialogItem::GetChildren>},
    },
    .attributes = {
        {"HasChildren", Method<&DialogItem::GetHasChildren>, nullptr},
        {"Name", Method<&DialogItem::GetName>, nullptr},
        {"Title", Method<&DialogItem::GetTitle>, nullptr},
    },
    .scriptType = &DialogItem::s_pvSwigType,
});

// The children of an item: no members of their own, handed on wherever a
// collection of dialog items is expected.
const ClassBinding<DialogItemCollection> s_itemCollection(Trelin::swig::CoreModule(), {
    .name = "DialogItemCollection",
    .pretty = "Trelin::DialogItemCollection *",
    .scriptType = &DialogItemCollection::s_pvSwigType,
});

// Names the three list types for DialogItem: the collection, the generator base and the library
// generator. The ICollection type named here is the target of both casts registered below.
const Trelin::swig::GeneratorBinding<DialogItem> s_itemLists(Trelin::swig::CoreModule(), {
    .collection = "ICollectionDialogItem",
    .collectionPretty = "ICollection<Trelin::DialogItem > *",
    .base = "ItemGeneratorBaseDialogItem",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::DialogItem > *",
    .library = "LibraryGeneratorDialogItem",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::DialogItem > *",
});

// Turns an untyped pointer to a Derived into a pointer to its ICollection part. The caller must
// pass a pointer that really is a Derived, since nothing can be checked on a void pointer.
template <class Derived>
void *ToItemCollection(void *p)
{
    // The step through Derived lets the compiler adjust the address. If the ICollection part lay 8
    // bytes into Derived, 0x1000 would have to become 0x1008; casting the void pointer straight to
    // ICollection would leave it at 0x1000.
    return static_cast<ICollection<DialogItem> *>(static_cast<Derived *>(p));
}

// Exists for its constructor: the one constant object defined with it registers the casts during
// static initialisation.
struct ItemCollectionCasts {
    // Passes the addresses of the descriptors rather than their values. SimplePtrCollection is
    // declared further down, and the static objects of one source file are constructed from top to
    // bottom.
    ItemCollectionCasts()
    {
        auto &module = Trelin::swig::CoreModule();
        // The target type comes first, then the source type, then the function that converts
        // between them. The source descriptor and the template argument must name the same class,
        // or the pointer would be adjusted for the wrong layout.
        module.AddCast(&Type<ICollection<DialogItem>>::descriptor, &Type<DialogItemCollection>::descriptor,
                       &ToItemCollection<DialogItemCollection>);
        module.AddCast(&Type<ICollection<DialogItem>>::descriptor,
                       &Type<Trelin::SimplePtrCollection<DialogItem>>::descriptor,
                       &ToItemCollection<Trelin::SimplePtrCollection<DialogItem>>);
    }
} const s_itemCollectionCasts;

// Gives the pointer collection a type name but no script class, so it has no methods of its own
// and serves where an ICollection of dialog items is expected.
const TypeDeclaration<Trelin::SimplePtrCollection<DialogItem>> s_ptrCollection(
    Trelin::swig::CoreModule(), "Trelin::SimplePtrCollection<Trelin::DialogItem > *");

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkDialogBinding() {}
