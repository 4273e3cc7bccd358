#pragma once
// The shell in a benchmark's own process, on a copy of the bundled content that
// `prepare` may change first, with its own window and a private device root and
// runtime folder. Settle runs messages and frames (a frame each 34 ms of the fake
// clock, which the caller turns on) until nothing more is wanted.
#include "platform/clock/Clock.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/window/Window.h"
#include "shell/Application.h"
#include "shell/MainWindow.h"
#include "shell/Navigation.h"
#include "shell/ScriptStates.h"
#include "shell/ShellMain.h"
#include "swig/ShellScriptModules.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class InProcessShell {
public:
    explicit InProcessShell(const std::function<void(const std::string &device)> &prepare = {})
    {
        char pattern[] = "/tmp/trelin-bench-XXXXXX";
        m_base = mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(m_base + "/run");
        std::filesystem::permissions(m_base + "/run", std::filesystem::perms::owner_all);
        const char *source = std::getenv("TRELIN_SOURCE_DIR");
        std::filesystem::copy(source ? std::string(source) + "/content/device" : std::string(TRELIN_CONTENT_SOURCE),
                              m_base + "/device", std::filesystem::copy_options::recursive);
        if (prepare)
            prepare(m_base + "/device");
        platform::fs::SetDeviceRoot(m_base + "/device");
        platform::fs::SetRuntimeFolder(m_base + "/run");
        // The pages' scripts get the modules the program's entry hands the shell.
        Trelin::ScriptStates::Use(Trelin::swig::ShellScriptModules());
        if (Trelin::ShellMain::InitInstance(platform::window::SW_SHOW, m_process) !=
            Trelin::ShellMain::StartResult::Started)
            return;
        application = m_process.application.get();
        try {
            application->Launch();
        } catch (const std::exception &error) {
            m_error = error.what();
            application = nullptr;
            return;
        }
        application->SetVisible(true);
        if (application->GetNavigation())
            application->GetNavigation()->NavigateHome();
        Settle();
    }
    ~InProcessShell()
    {
        const platform::window::HWND handle =
            m_process.mainWindow ? m_process.mainWindow->GetState().window : nullptr;
        m_process.End();
        if (handle)
            platform::window::DestroyWindow(handle);
        platform::window::UnregisterClass(Trelin::ShellMain::kClassName);
        platform::fs::SetDeviceRoot({});
        platform::fs::SetRuntimeFolder({});
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    InProcessShell(const InProcessShell &) = delete;
    InProcessShell &operator=(const InProcessShell &) = delete;

    void Settle()
    {
        for (int round = 0; round < 1000; ++round) {
            platform::window::Message message;
            bool any = false;
            while (platform::window::PeekMessage(message, nullptr, 0, 0, platform::window::PM_REMOVE)) {
                any = true;
                platform::window::DispatchMessage(message);
            }
            platform::clock::AdvanceFake(34'000'000);
            const bool more = application->RenderFrame(true);
            if (!any && !more)
                return;
        }
    }

    Trelin::Application *application = nullptr;
    const std::string &Error() const { return m_error; }

private:
    std::string m_base;
    Trelin::ShellMain::Process m_process;
    std::string m_error;
};
