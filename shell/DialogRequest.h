#pragma once
// One showing of a dialog: stacked in the dialog manager, attached under
// "ModalDock" when shown, published to the dialog's scripts as "_dialog", and
// left through Exit (or a cancellation) with a result.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/SwigScriptObject.h"
#include "shell/DialogResult.h"
#include "shell/DialogTypes.h"
#include "shell/IScriptGlobal.h"
#include "shell/ScriptLiveness.h"
#include "tavra/include/URL.h"

#include <memory>

namespace tavra {
class Component;
class Group;
} // namespace tavra

namespace Trelin {

class Dialog;
class DialogManager;
class DialogShield;
class UpdateHook;

class DialogRequest : public IScriptGlobal {
public:
    using RequestEvent = lodrin::event<void(DialogRequest *)>;

    DialogRequest(Dialog *dialog, tavra::Group *dock, const lodrin::URL &url, DialogManager *manager);
    ~DialogRequest() override;
    DialogRequest(const DialogRequest &) = delete;
    DialogRequest &operator=(const DialogRequest &) = delete;

    // Attaches the dialog's "dialogItem" component under the dock. Throws
    // std::runtime_error when the dialog has no such reference, and the errors of
    // the page attach.
    void Show();
    // The first exit stores its type and raises the exit request; later ones do nothing.
    void Exit(int exitType);

    lodrin::URL GetURL() const { return m_url; }
    DialogResult &GetResult() noexcept { return m_result; }
    DialogType GetType() const;
    Dialog *GetDialog() const noexcept { return m_dialog; }
    bool HasExited() const noexcept { return m_exited; }
    tavra::Component *GetRootComponent() const noexcept { return m_rootComponent; }
    tavra::Group *GetDock() const noexcept { return m_dock; }

    DialogRequest *GetOlder() const noexcept { return m_older; }
    DialogRequest *GetNewer() const noexcept { return m_newer; }
    void SetOlder(DialogRequest *request) noexcept { m_older = request; }
    void SetNewer(DialogRequest *request) noexcept { m_newer = request; }

    lodrin::SwigScriptObject CreateScriptObject() override;
    Bstrlib::BString GetGlobalName() override { return m_globalName; }
    void PushScriptValue(lua_State *state) override;
    const ScriptLiveness &GetLiveness() const noexcept { return m_liveness; }

    // Marks the request exited with this type and raises the exit request, unless
    // it has exited already.
    void ExitWith(DialogExitType type) { Exit(static_cast<int>(type)); }

    // The dialog's component was shown for the first time.
    RequestEvent OnShow;
    // Asked to leave (the dialog manager listens).
    RequestEvent OnExitRequest;
    // Has left.
    RequestEvent OnExit;

    lodrin::detail::ILuaEvent &GetOnShow() noexcept { return OnShow; }
    lodrin::detail::ILuaEvent &GetOnExit() noexcept { return OnExit; }

    static void *s_pvSwigType;

private:
    friend class DialogManager;

    void OnFirstUpdate();
    // Detaches and destroys the component, when there is one.
    void RemoveComponent();

    Bstrlib::BString m_globalName;
    lodrin::URL m_url;
    // Owned; while attached the dock holds it.
    tavra::Component *m_rootComponent = nullptr;
    // Owned, in the dock right below the component while it is there: the dialog is modal.
    DialogShield *m_shield = nullptr;
    DialogResult m_result;
    DialogRequest *m_older = nullptr;
    DialogRequest *m_newer = nullptr;
    bool m_exited = false;
    // DialogOutComplete has run for it.
    bool m_out = false;
    tavra::Group *m_dock;
    Dialog *m_dialog;
    DialogManager *m_manager;
    std::unique_ptr<UpdateHook> m_firstUpdate;
    // Declared last: values that scripts hold learn of the end before the members go.
    ScriptLiveness m_liveness{this};
};

} // namespace Trelin
