// Script classes "DialogManager", "Dialog", "DialogRequest" and "DialogResult":
// showing, answering and leaving dialogs.
#include "foundation/SwigBinding.h"
#include "shell/Dialog.h"
#include "shell/DialogItem.h"
#include "shell/DialogManager.h"
#include "shell/DialogRequest.h"
#include "shell/DialogResult.h"
#include "swig/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Trelin::Dialog;
using Trelin::DialogManager;
using Trelin::DialogRequest;
using Trelin::DialogResult;

// The table has neither a constructor nor a destructor entry, so it gives scripts no function to
// make or delete a manager. The four events are attributes with a null setter: a script reads the
// event through its getter, and the table offers nothing to put another in its place. Designated
// initialisers must follow the declaration order of the struct's fields, so a new entry such as a
// destructor belongs before the methods, as in DialogResult below.
const ClassBinding<DialogManager> s_dialogManager(Trelin::swig::CoreModule(), {
    .name = "DialogManager",
    .pretty = "Trelin::DialogManager *",
    .methods = {
        {"GetDialog", Method<&DialogManager::GetDialog>},
        {"CancelCurrentRequests", Method<&DialogManager::CancelCurrentRequests>},
        {"CurrentlyShowingDialog", Method<&DialogManager::CurrentlyShowingDialog>},
        {"DialogInComplete", Method<&DialogManager::DialogInComplete>},
        {"DialogOutComplete", Method<&DialogManager::DialogOutComplete>},
    },
    .attributes = {
        {"OnTopDialogIn", Method<&DialogManager::GetOnTopDialogIn>, nullptr},
        {"OnTopDialogOut", Method<&DialogManager::GetOnTopDialogOut>, nullptr},
        {"OnDialogIn", Method<&DialogManager::GetOnDialogIn>, nullptr},
        {"OnDialogOut", Method<&DialogManager::GetOnDialogOut>, nullptr},
    },
    .scriptType = &DialogManager::s_pvSwigType,
});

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

// The URL and the result can be read both by method and by attribute, through one getter each.
// GetType and GetDialog exist only as methods, the two events only as attributes. With no setter
// in the table, Show and Exit are the entries through which a script acts on a request.
const ClassBinding<DialogRequest> s_dialogRequest(Trelin::swig::CoreModule(), {
    .name = "DialogRequest",
    .pretty = "Trelin::DialogRequest *",
    .methods = {
        {"GetURL", Method<&DialogRequest::GetURL>},
        {"GetResult", Method<&DialogRequest::GetResult>},
        {"Show", Method<&DialogRequest::Show>},
        {"Exit", Method<&DialogRequest::Exit>},
        {"GetType", Method<&DialogRequest::GetType>},
        {"GetDialog", Method<&DialogRequest::GetDialog>},
    },
    .attributes = {
        {"URL", Method<&DialogRequest::GetURL>, nullptr},
        {"Result", Method<&DialogRequest::GetResult>, nullptr},
        {"OnShow", Method<&DialogRequest::GetOnShow>, nullptr},
        {"OnExit", Method<&DialogRequest::GetOnExit>, nullptr},
    },
    .scriptType = &DialogRequest::s_pvSwigType,
});

// Alone among the four classes here it names a destructor, which deletes a result whose script
// value owns it. Its attributes are also the writable ones: result.ExitType = x and
// result:SetExitType(x) run the same wrapper, so in both forms the object is argument 1 and the
// new value argument 2.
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

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkDialogBinding() {}
