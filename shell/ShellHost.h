#pragma once
// What pages, navigation, navigation requests and dialogs need of the application.
// Trelin::Application implements it and installs itself with Set when it is made
// (and clears it when it goes); tests install a small host of their own. Every
// call comes on the UI thread.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "tavra/include/URL.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace tavra {
class Movie;
}

namespace Trelin {

class DialogManager;
class Navigation;

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // Null while no host is installed.
    static ShellHost *Get() noexcept;
    static void Set(ShellHost *host) noexcept;

    // The settings store. Persistent settings are store provider 1, the memory
    // settings provider 0.
    // The persistent integer setting; 0 when absent.
    virtual int GetPersistentIntSetting(const Bstrlib::BString &name) = 0;
    // Raised (on the UI thread) whenever that persistent setting changes; null when
    // the store has no change event for it.
    virtual lodrin::event<void()> *GetPersistentSettingChangedEvent(const Bstrlib::BString &name) = 0;
    // A new unique memory setting name "store_%u".
    virtual Bstrlib::BString GenerateStoreKey() = 0;
    virtual void SetMemorySetting(const Bstrlib::BString &name, const std::vector<std::uint8_t> &bytes) = 0;
    // False when the memory setting is absent.
    virtual bool GetMemorySetting(const Bstrlib::BString &name, std::vector<std::uint8_t> &bytes) = 0;

    // Input processing on or off (the application logs "Enabling input" / "Disabling input").
    virtual void AllowInputProcessing(bool allow) = 0;
    // Soft keys: push both current ones on their stacks, pop them back, clear both stacks.
    virtual void SaveSoftkeyState() = 0;
    virtual void RestoreSoftkeySate() = 0;
    virtual void ClearSavedSoftkeyState() = 0;
    // Both current soft keys become empty (no label, nothing to run): the page that
    // set them has gone.
    virtual void ClearSoftkeys() = 0;

    // A text beginning with "[[" looked up in the root movie's locale; any other as it is.
    virtual Bstrlib::BString GetLocalizedString(const Bstrlib::BString &text) = 0;
    // A movie for the URL (made absolute against the program when relative) with the
    // shell's script modules connected; false when it cannot be loaded.
    virtual bool CreateMovie(const lodrin::URL &url, bool noScenes, boost::intrusive_ptr<tavra::Movie> &movie) = 0;
    // Compact the script heap after the next idle frame.
    virtual void RequestScriptHeapCompaction() = 0;
    // Posts the render request (message 1933) with this wParam and lParam 0 to the main window.
    virtual void PostRenderRequest(std::uintptr_t wParam) = 0;

    // Null until the configuration supplied them.
    virtual Navigation *GetNavigation() = 0;
    virtual DialogManager *GetDialogManager() = 0;
};

} // namespace Trelin
