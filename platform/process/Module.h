#pragma once
// Libraries loaded at run time, as the phone loads them by name: only from the device
// root's "\Windows" folder, never through a search path, so that nothing outside the
// device can stand in for a library the system asks for. "TrelinDesktop" and
// "TrelinDesktop.dll" both name "\Windows\libTrelinDesktop.so". The file is
// opened as a reader opens one (never waiting on a FIFO; a link out of the root
// followed only into the device's own programs, which the installer links there)
// and loaded from that descriptor, so what loads is the file that was checked; a
// file whose loaded segments reach past its end (a library cut short, which would
// fault when its missing pages are touched) is refused before it is loaded.
#include <memory>
#include <string>
#include <string_view>

namespace platform::process {

class Module {
public:
    // Loads the library (or takes one more reference to it). Null when the name holds
    // a folder, the file is not there or does not load; *error then says why.
    static std::shared_ptr<Module> Load(std::u16string_view name, std::string *error = nullptr);
    // The library when it is loaded in this process already (no new load), else null.
    static std::shared_ptr<Module> Loaded(std::u16string_view name);
    // The file a name stands for, empty when the name is not a plain library name.
    static std::string HostFile(std::u16string_view name);

    // Unloads (drops this reference).
    ~Module();
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    // An exported symbol, null when missing.
    void *Symbol(const char *name) const;
    void *Handle() const { return m_handle; }
    // Keeps the library in the process for its remaining life, however the
    // handles go.
    void KeepLoaded();

private:
    Module(void *handle, int held) : m_handle(handle), m_held(held) {}
    void *m_handle;
    int m_held; // the checked descriptor it was loaded from, kept while it may be loaded
};

} // namespace platform::process
