/*
 * Carries one dialog from Show to its exit. Show attaches the component, puts a shield beneath it
 * and sets a hook whose first run raises OnShow. Exit stores the result and raises OnExitRequest,
 * but the component stays until RemoveComponent, called by the manager's clean-up or the
 * destructor, takes it down.
 */
#include "shell/DialogRequest.h"

#include "platform/clock/Clock.h"
#include "shell/ComponentReference.h"
#include "shell/Dialog.h"
#include "shell/DialogManager.h"
#include "shell/DialogShield.h"
#include "shell/Navigation.h"
#include "shell/RequestRoot.h"
#include "shell/ShellHost.h"
#include "shell/UpdateHook.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"

#include <stdexcept>
#include <string>

namespace Trelin {

void *DialogRequest::s_pvSwigType = nullptr;
void *DialogResult::s_pvSwigType = nullptr;

namespace {

const Bstrlib::BString kDialogReference(u"dialogItem");

Bstrlib::BString TickPrefix()
{
    const std::string tick = std::to_string(platform::clock::TickCount());
    return Bstrlib::BString(u"[Trelin][Navigation][") + Bstrlib::BString::__ASCIIToBString(tick.c_str()) + u"] ";
}

} // namespace

DialogRequest::DialogRequest(Dialog *dialog, tavra::Group *dock, const lodrin::URL &url, DialogManager *manager)
    : m_globalName(u"_dialog"), m_url(url), m_dock(dock), m_dialog(dialog), m_manager(manager)
{
}

DialogRequest::~DialogRequest()
{
    // The hook's action captures this, so it goes first.
    m_firstUpdate.reset();
    RemoveComponent();
}

lodrin::SwigScriptObject DialogRequest::CreateScriptObject() { return {s_pvSwigType, this, 0}; }

void DialogRequest::PushScriptValue(lua_State *state) { m_liveness.Push(state, s_pvSwigType); }

DialogType DialogRequest::GetType() const { return m_dialog ? m_dialog->GetType() : DialogType::Custom; }

void DialogRequest::Show()
{
    if (m_manager && !m_manager->GetDialogsEnabled()) {
        // Takes the ordinary exit path, so the manager unlinks and later deletes a request that
        // was never shown.
        ExitWith(DialogExitType::Cancel);
        m_manager->Log(u"Got a request to show a dialog while dialogs are disabled");
        return;
    }
    // Shown once, and never after it was asked to leave.
    if (m_rootComponent || m_exited)
        return;
    // Checked before input and softkeys are touched, so this throw leaves both unchanged.
    ComponentReference *reference = m_dialog ? m_dialog->GetComponentReference(kDialogReference) : nullptr;
    if (!reference)
        throw std::runtime_error("DialogRequest::Show the dialog has no component reference dialogItem");
    if (m_manager)
        m_manager->Log(TickPrefix() + u"Showing dialog: " + m_url.ToString());

    ShellHost *host = ShellHost::Get();
    if (host) {
        host->AllowInputProcessing(false);
        host->SaveSoftkeyState();
    }
    // Attach fills m_rootComponent. The shield needs it in the dock already, and the hook needs it
    // to hang on.
    RequestRoot::Attach(*reference, m_url, m_dock, this, m_rootComponent);
    m_shield = DialogShield::Raise(m_dock, m_rootComponent);
    m_firstUpdate = std::make_unique<UpdateHook>(m_rootComponent, [this] { OnFirstUpdate(); });
}

void DialogRequest::OnFirstUpdate()
{
    if (m_manager)
        m_manager->Log(TickPrefix() + u"Finished showing dialog: " + m_url.ToString());
    OnShow.invoke(this);
}

void DialogRequest::Exit(int exitType)
{
    if (m_exited)
        return;
    // Set before the event, so a handler that calls Exit again returns at once and cannot replace
    // the stored type.
    m_exited = true;
    m_result.SetExitType(exitType);
    OnExitRequest.invoke(this);
}

void DialogRequest::RemoveComponent()
{
    // Comes before the early return; a null shield is accepted, so a second call does nothing.
    DialogShield::Lower(m_dock, m_shield);
    m_shield = nullptr;
    if (!m_rootComponent)
        return;
    m_firstUpdate.reset();
    // The member is cleared before the removal, so a nested call would find nothing left to
    // remove.
    tavra::Component *root = m_rootComponent;
    m_rootComponent = nullptr;
    RequestRoot::Remove(m_dialog ? m_dialog->GetComponentReference(kDialogReference) : nullptr, root, m_dock, this);
}

} // namespace Trelin
