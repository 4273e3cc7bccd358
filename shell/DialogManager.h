#pragma once
// Shows the dialogs of the configuration on request: a stack of requests whose
// top is the newest, attached under the running movie's "ModalDock". Scripts
// animate dialogs in and out through OnDialogIn / OnDialogOut and report back
// with DialogInComplete / DialogOutComplete; with no handler the manager moves on
// by itself.
#include "foundation/Event.h"
#include "shell/IConfigurable.h"
#include "tavra/include/URL.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <memory>

namespace tavra {
class Group;
class Movie;
} // namespace tavra

namespace Trelin {

class Dialog;
class DialogGroup;
class DialogItem;
class DialogRequest;
class UpdateHook;

class DialogManager : public IConfigurable {
public:
    DialogManager();
    ~DialogManager() override;

    void Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child) override;
    void Accept(ConfigurationDeserializer &deserializer) override;

    // A new request on top of the stack (not shown yet). Throws std::runtime_error
    // "DialogManager::GetDialog Cannot find dialog" (nothing made) or the dock's error.
    DialogRequest *GetDialog(const lodrin::URL &url);
    // Throws std::runtime_error "Dialog passed is not a SimpleDialog." for another dialog.
    DialogItem *GetDialogTree(Dialog *dialog);
    // Exits (Cancel) every request that has not exited, newest first.
    void CancelCurrentRequests();
    bool CurrentlyShowingDialog() const noexcept { return m_top != nullptr; }
    void DialogInComplete(DialogRequest *request);
    // Acts once per request: a request that has completed its exit already is ignored.
    void DialogOutComplete(DialogRequest *request);
    // The "ModalDock" group of the running movie. Throws std::runtime_error
    // "DialogManager::GetDialogDock could not find the tavra group ModalDock".
    tavra::Group *GetDialogDock() const;

    void SetDialogsEnabled(bool enabled) noexcept { m_dialogsEnabled = enabled; }
    bool GetDialogsEnabled() const noexcept { return m_dialogsEnabled; }
    DialogRequest *GetTop() const noexcept { return m_top; }
    DialogGroup *GetRootGroup() const noexcept { return m_rootGroup.get(); }
    // Null when absent.
    Dialog *FindDialog(lodrin::URL url) const;

    // A navigation log line at level 0.
    void Log(const Bstrlib::BString &text) const;

    // Set by the application once the start movie exists.
    void SetMovie(tavra::Movie *movie);
    tavra::Movie *GetMovie() const noexcept { return m_movie.get(); }

    lodrin::event<void()> OnTopDialogIn;
    lodrin::event<void()> OnTopDialogOut;
    lodrin::event<void(DialogRequest *)> OnDialogIn;
    lodrin::event<void(DialogRequest *)> OnDialogOut;

    lodrin::detail::ILuaEvent &GetOnTopDialogIn() noexcept { return OnTopDialogIn; }
    lodrin::detail::ILuaEvent &GetOnTopDialogOut() noexcept { return OnTopDialogOut; }
    lodrin::detail::ILuaEvent &GetOnDialogIn() noexcept { return OnDialogIn; }
    lodrin::detail::ILuaEvent &GetOnDialogOut() noexcept { return OnDialogOut; }

    static void *s_pvSwigType;

private:
    void DialogInStep(DialogRequest *request);
    void ExitRequestStep(DialogRequest *request);
    // Detaches the request's component and deletes the request.
    void CleanUp(DialogRequest *request);
    // The request when this manager made it and has not deleted it yet; else null.
    DialogRequest *Live(DialogRequest *request) const;

    std::unique_ptr<DialogGroup> m_rootGroup;
    boost::intrusive_ptr<tavra::Movie> m_movie;
    DialogRequest *m_top = nullptr;
    bool m_dialogsEnabled = true;
    // Requests made and not yet deleted, including those waiting for clean-up.
    std::map<DialogRequest *, std::unique_ptr<DialogRequest>> m_requests;
    std::map<DialogRequest *, std::unique_ptr<UpdateHook>> m_cleanUps;
};

} // namespace Trelin
