#pragma once
// What shell objects need of the application, kept in memory for tests: settings
// whose changes fire at once, recorded input, softkey and render requests, and
// movies made with the engine's and the shell's script modules. Installed while
// it exists.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "shell/ScriptStates.h"
#include "shell/ShellHost.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/include/Movie.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ShellTestHost : public Trelin::ShellHost {
public:
    ShellTestHost() { Set(this); }
    ~ShellTestHost() override { Set(nullptr); }

    // Writes a persistent integer setting and raises its change event.
    void SetPersistent(const Bstrlib::BString &name, int value)
    {
        persistent[name] = value;
        auto found = events.find(name);
        if (found != events.end())
            found->second->invoke();
    }

    int GetPersistentIntSetting(const Bstrlib::BString &name) override
    {
        auto found = persistent.find(name);
        return found == persistent.end() ? 0 : found->second;
    }
    lodrin::event<void()> *GetPersistentSettingChangedEvent(const Bstrlib::BString &name) override
    {
        auto &event = events[name];
        if (!event)
            event = std::make_unique<lodrin::event<void()>>();
        return event.get();
    }
    Bstrlib::BString GenerateStoreKey() override
    {
        const std::string key = "store_" + std::to_string(keyCounter++);
        return Bstrlib::BString::__ASCIIToBString(key.c_str());
    }
    void SetMemorySetting(const Bstrlib::BString &name, const std::vector<std::uint8_t> &bytes) override
    {
        memory[name] = bytes;
    }
    bool GetMemorySetting(const Bstrlib::BString &name, std::vector<std::uint8_t> &bytes) override
    {
        auto found = memory.find(name);
        if (found == memory.end())
            return false;
        bytes = found->second;
        return true;
    }

    void AllowInputProcessing(bool allow) override
    {
        inputAllowed = allow;
        inputChanges.push_back(allow);
    }
    void SaveSoftkeyState() override { ++softkeyDepth; }
    void RestoreSoftkeySate() override
    {
        if (softkeyDepth > 0)
            --softkeyDepth;
        ++softkeyRestores;
    }
    void ClearSavedSoftkeyState() override
    {
        softkeyDepth = 0;
        ++softkeyClears;
    }
    void ClearSoftkeys() override { ++currentSoftkeyClears; }

    // As the application: through the locale of the start movie once there is one;
    // before that "[[key" reads as "<key" so that tests see the lookup.
    Bstrlib::BString GetLocalizedString(const Bstrlib::BString &text) override
    {
        if (text.view().substr(0, 2) != u"[[")
            return text;
        if (startMovie)
            return startMovie->GetLocale()->GetString(text);
        return Bstrlib::BString(u"<") + text.substr(2) + u">";
    }

    bool CreateMovie(const lodrin::URL &url, bool noScenes, boost::intrusive_ptr<tavra::Movie> &movie) override
    {
        ++moviesCreated;
        movie = new tavra::Movie;
        movie->Initialize(nullptr);
        movie->OnConnectExternalLuaBindings.Connect(&Trelin::OpenCoreScriptModule);
        if (serviceModules)
            movie->OnConnectExternalLuaBindings.Connect(&Trelin::ScriptStates::OnLuaStateCreated);
        const Bstrlib::BString path = url.ToString();
        return movie->Load(path, u"en-us", noScenes);
    }
    void RequestScriptHeapCompaction() override { ++compactions; }
    void PostRenderRequest(std::uintptr_t wParam) override { renderRequests.push_back(wParam); }

    Trelin::Navigation *GetNavigation() override { return navigation; }
    Trelin::DialogManager *GetDialogManager() override { return dialogManager; }

    std::map<Bstrlib::BString, int> persistent;
    std::map<Bstrlib::BString, std::unique_ptr<lodrin::event<void()>>> events;
    std::map<Bstrlib::BString, std::vector<std::uint8_t>> memory;
    unsigned keyCounter = 0;
    bool inputAllowed = true;
    std::vector<bool> inputChanges;
    int softkeyDepth = 0;
    int softkeyRestores = 0;
    int softkeyClears = 0;
    int currentSoftkeyClears = 0;
    int moviesCreated = 0;
    // Movies made from now on also offer the service modules to their scripts.
    bool serviceModules = false;
    int compactions = 0;
    std::vector<std::uintptr_t> renderRequests;
    Trelin::Navigation *navigation = nullptr;
    Trelin::DialogManager *dialogManager = nullptr;
    tavra::Movie *startMovie = nullptr;
};

} // namespace testsupport
