/*
 * Keeps the stack of open dialog requests and takes each one from lookup to deletion. GetDialog
 * makes a request, links it on top and listens to its two events: OnShow leads through
 * DialogInStep to DialogInComplete, OnExitRequest through ExitRequestStep to DialogOutComplete.
 * DialogOutComplete unlinks the request at once but leaves deletion to a hook on the dock, which
 * runs CleanUp. m_requests owns the requests; m_top and the older/newer links are plain pointers
 * into it.
 */
#include "shell/DialogManager.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/Dialog.h"
#include "shell/DialogGroup.h"
#include "shell/DialogRequest.h"
#include "shell/Navigation.h"
#include "shell/ShellHost.h"
#include "shell/SimpleDialog.h"
#include "shell/UpdateHook.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Scene.h"

#include <stdexcept>

namespace Trelin {

void *DialogManager::s_pvSwigType = nullptr;

DialogManager::DialogManager() = default;

DialogManager::~DialogManager()
{
    // The requests' components hang under the running movie: they go while it is there.
    m_cleanUps.clear();
    m_requests.clear();
    m_top = nullptr;
    // Goes after the requests: their destructors still ask the dialogs, found through this group,
    // for a component reference.
    m_rootGroup.reset();
}

void DialogManager::Register(ConfigurationType type, const Bstrlib::BString &, IConfigurable *child)
{
    // Owned from the start, so a child of another type is deleted on return. A second dialog group
    // replaces the first.
    std::unique_ptr<IConfigurable> owned(child);
    if (type == ConfigurationType::DialogGroup)
        m_rootGroup.reset(static_cast<DialogGroup *>(owned.release()));
}

void DialogManager::Accept(ConfigurationDeserializer &deserializer) { deserializer.VisitChildren(*this); }

void DialogManager::SetMovie(tavra::Movie *movie) { m_movie = movie; }

void DialogManager::Log(const Bstrlib::BString &text) const
{
    ShellHost *host = ShellHost::Get();
    if (Navigation *navigation = host ? host->GetNavigation() : nullptr)
        navigation->Log(0, text);
}

DialogRequest *DialogManager::Live(DialogRequest *request) const
{
    // Looks the address up without dereferencing it, so a pointer to a deleted request may be
    // passed.
    return request && m_requests.count(request) ? request : nullptr;
}

Dialog *DialogManager::FindDialog(lodrin::URL url) const
{
    // The url is a copy because the walk takes directories off it. With directories a and b before
    // dialog c, it goes from the root group to a, then to b, and asks b for the rest. An unknown
    // directory makes group null and ends the loop.
    DialogGroup *group = m_rootGroup.get();
    while (group) {
        const Bstrlib::BString directory = url.PopRootDirectory();
        if (directory.length() == 0)
            return group->FindDialog(url.ToString(lodrin::URLParts::All));
        group = group->FindGroup(directory);
    }
    return nullptr;
}

tavra::Group *DialogManager::GetDialogDock() const
{
    tavra::Asset *found = nullptr;
    tavra::Scene *root = m_movie ? m_movie->GetActiveScene() : nullptr;
    if (root && root->FindFirst(Bstrlib::BString(u"ModalDock"), &found) && found && found->TypeOf(u"Group"))
        return static_cast<tavra::Group *>(found);
    throw std::runtime_error("DialogManager::GetDialogDock could not find the tavra group ModalDock");
}

DialogRequest *DialogManager::GetDialog(const lodrin::URL &url)
{
    // Both lookups that can throw come before the request is made, so a failure leaves the stack
    // as it was.
    Dialog *dialog = FindDialog(url);
    if (!dialog)
        throw std::runtime_error("DialogManager::GetDialog Cannot find dialog");
    tavra::Group *dock = GetDialogDock();
    dialog->SetPath(url);

    auto owned = std::make_unique<DialogRequest>(dialog, dock, url, this);
    DialogRequest *request = owned.get();
    m_requests.emplace(request, std::move(owned));
    request->SetOlder(m_top);
    if (m_top)
        m_top->SetNewer(request);
    m_top = request;
    request->OnShow.Connect(this, &DialogManager::DialogInStep);
    request->OnExitRequest.Connect(this, &DialogManager::ExitRequestStep);
    return request;
}

DialogItem *DialogManager::GetDialogTree(Dialog *dialog)
{
    // The type check is what makes the static_cast below valid.
    if (!dialog || dialog->GetType() != DialogType::Simple)
        throw std::runtime_error("Dialog passed is not a SimpleDialog.");
    return static_cast<SimpleDialog *>(dialog)->GetRootItem();
}

void DialogManager::CancelCurrentRequests()
{
    DialogRequest *request = m_top;
    while (request) {
        // Taken first: an exit that completes at once unlinks the request.
        DialogRequest *older = request->GetOlder();
        if (!request->HasExited())
            request->ExitWith(DialogExitType::Cancel);
        request = older;
    }
}

void DialogManager::DialogInStep(DialogRequest *request)
{
    Log(u"Animating a dialog in");
    // Raised only for a request with no older one beneath it, not for dialogs stacked on others.
    if (!request->GetOlder())
        OnTopDialogIn.invoke();
    // With a handler connected, nothing more happens here until DialogInComplete is called from
    // outside.
    if (OnDialogIn.HasHandlers())
        OnDialogIn.invoke(request);
    else
        DialogInComplete(request);
}

void DialogManager::DialogInComplete(DialogRequest *request)
{
    Log(u"Finished animating dialog in");
    // Show turned input off. A late report from a dialog that a newer one has covered must not
    // turn it on while the newer one is still coming in.
    if (request && request == m_top) {
        if (ShellHost *host = ShellHost::Get())
            host->AllowInputProcessing(true);
    }
}

void DialogManager::ExitRequestStep(DialogRequest *request)
{
    Log(u"Got a dialog exit request");
    if (request == m_top) {
        if (ShellHost *host = ShellHost::Get())
            host->AllowInputProcessing(false);
    }
    if (OnDialogOut.HasHandlers())
        OnDialogOut.invoke(request);
    else
        DialogOutComplete(request);
}

void DialogManager::DialogOutComplete(DialogRequest *request)
{
    Log(u"Dialog finished animating out");
    if (!request) {
        Log(u"Why is pDialog NULL here?");
        return;
    }
    // Once per request: a repeated report (or one for a request already gone) changes nothing.
    if (!Live(request) || request->m_out)
        return;
    request->m_out = true;

    // With A, B and C stacked and B leaving, A and C are linked to each other and m_top stays C.
    // If C leaves, m_top becomes B.
    DialogRequest *older = request->GetOlder();
    DialogRequest *newer = request->GetNewer();
    if (older)
        older->SetNewer(newer);
    if (newer)
        newer->SetOlder(older);
    request->SetOlder(nullptr);
    request->SetNewer(nullptr);
    if (m_top == request) {
        m_top = older;
        if (!m_top)
            OnTopDialogOut.invoke();
    }
    if (ShellHost *host = ShellHost::Get())
        host->RestoreSoftkeySate();
    // Handlers find the request already unlinked, with its result still readable.
    request->OnExit.invoke(request);

    if (!Live(request))
        return;
    tavra::Group *dock = request->GetDock();
    // Deletion has to wait: this call may be running inside the request's own Exit, whose
    // OnExitRequest event is still being invoked.
    m_cleanUps[request] = std::make_unique<UpdateHook>(dock, [this, request] { CleanUp(request); });
}

void DialogManager::CleanUp(DialogRequest *request)
{
    auto found = m_requests.find(request);
    if (found == m_requests.end())
        return;
    // A request cancelled before it was shown has no component, yet must still be deleted.
    if (request->GetRootComponent()) {
        request->RemoveComponent();
        Log(u"Cleaning up a dialog");
    } else {
        Log(u"Cleaning up a dialog that was never shown");
    }
    if (ShellHost *host = ShellHost::Get())
        host->AllowInputProcessing(true);
    // Moved out first, so that the request is destroyed last, when neither map names it any more.
    // Erasing the hook destroys the captures of its action; request is a parameter here and stays
    // usable.
    std::unique_ptr<DialogRequest> owned = std::move(found->second);
    m_requests.erase(found);
    // The hook running this may go: it touches nothing of its own after its action.
    m_cleanUps.erase(request);
    owned.reset();
}

} // namespace Trelin
