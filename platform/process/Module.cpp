#include "platform/process/Module.h"

#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"
#include "platform/io/UniqueFd.h"
#include "platform/process/LoadableFile.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::process {
namespace {

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && platform::text::EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// A library is loaded from the descriptor the door checked, by the descriptor's
// /proc name, so the loader maps the file that was checked and never waits on a
// FIFO. The loader knows a library by the name it was loaded under: the descriptor
// stays open while the library may be loaded, so that no other file gets its
// number (and so its name) meanwhile. One descriptor per library file.
struct Held {
    dev_t device;
    ino_t inode;
    int fd;
};

struct Loads {
    // Recursive: a library's constructor may load another.
    std::recursive_mutex lock;
    std::vector<Held> held;
};

// Never destroyed: a module may be dropped by another library's static at exit.
Loads &TheLoads()
{
    static Loads *loads = new Loads;
    return *loads;
}

std::string ProcName(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// The descriptor the file open as `fd` is loaded from: the one held already for
// the same file, else `fd`, held from now on. -1 when it cannot be told.
int Hold(Loads &loads, io::UniqueFd fd)
{
    struct stat info;
    if (::fstat(fd.Get(), &info) != 0)
        return -1;
    for (const Held &held : loads.held)
        if (held.device == info.st_dev && held.inode == info.st_ino)
            return held.fd;
    loads.held.push_back(Held{info.st_dev, info.st_ino, fd.Get()});
    return fd.Release();
}

// The descriptor of the library `name` stands for when it is held, else -1.
int HeldFor(Loads &loads, const std::string &file)
{
    const io::UniqueFd fd(fs::OpenForLoading(file, ProgramsFolder()));
    struct stat info;
    if (!fd || ::fstat(fd.Get(), &info) != 0)
        return -1;
    for (const Held &held : loads.held)
        if (held.device == info.st_dev && held.inode == info.st_ino)
            return held.fd;
    return -1;
}

// Closes the descriptor of a library no longer loaded.
void ReleaseUnloaded(Loads &loads, int fd)
{
    // While loaded, the library is found by its name; else the loader opens the
    // descriptor, finds no library loaded from that file and loads nothing.
    if (void *still = dlopen(ProcName(fd).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(still);
        return;
    }
    for (auto it = loads.held.begin(); it != loads.held.end(); ++it)
        if (it->fd == fd) {
            loads.held.erase(it);
            io::UniqueFd closing(fd);
            return;
        }
}

} // namespace

std::string Module::HostFile(std::u16string_view name)
{
    if (name.empty() || name.find_first_of(u"\\/:") != std::u16string_view::npos || name == u"." || name == u"..")
        return {};
    std::u16string file(name);
    if (EndsWithIgnoringCase(file, u".dll"))
        file.resize(file.size() - 4);
    if (!EndsWithIgnoringCase(file, u".so"))
        file += u".so";
    if (file.size() < 3 || file.compare(0, 3, u"lib") != 0)
        file = u"lib" + file;
    return platform::fs::HostPath(u"\\Windows\\" + file);
}

std::shared_ptr<Module> Module::Load(std::u16string_view name, std::string *error)
{
    const std::string file = HostFile(name);
    if (file.empty()) {
        if (error)
            *error = "not a library name: " + platform::text::ToUtf8(name);
        return nullptr;
    }
    Loads &loads = TheLoads();
    std::lock_guard guard(loads.lock);
    fs::FileRefusal why = fs::FileRefusal::None;
    io::UniqueFd opened(fs::OpenForLoading(file, ProgramsFolder(), &why));
    if (!opened) {
        if (error)
            *error = "cannot load " + file + ": " + fs::Describe(why);
        return nullptr;
    }
    if (const std::string outside = WhyNotLoadable(opened.Get()); !outside.empty()) {
        if (error)
            *error = "cannot load " + file + ": " + outside;
        return nullptr;
    }
    const int held = Hold(loads, std::move(opened));
    void *handle = held < 0 ? nullptr : dlopen(ProcName(held).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char *reason = held < 0 ? nullptr : dlerror();
            *error = "cannot load " + file + (reason ? std::string(": ") + reason : std::string());
        }
        if (held >= 0)
            ReleaseUnloaded(loads, held);
        return nullptr;
    }
    return std::shared_ptr<Module>(new Module(handle, held));
}

std::shared_ptr<Module> Module::Loaded(std::u16string_view name)
{
    const std::string file = HostFile(name);
    if (file.empty())
        return nullptr;
    Loads &loads = TheLoads();
    std::lock_guard guard(loads.lock);
    const int held = HeldFor(loads, file);
    if (held < 0)
        return nullptr;
    void *handle = dlopen(ProcName(held).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    return handle ? std::shared_ptr<Module>(new Module(handle, held)) : nullptr;
}

Module::~Module()
{
    Loads &loads = TheLoads();
    std::lock_guard guard(loads.lock);
    dlclose(m_handle);
    ReleaseUnloaded(loads, m_held);
}

void *Module::Symbol(const char *name) const
{
    return dlsym(m_handle, name);
}

void Module::KeepLoaded()
{
    // Marked to stay: its last dlclose no longer unloads it (nor is its descriptor
    // ever closed, as its name stays the loader's).
    Loads &loads = TheLoads();
    std::lock_guard guard(loads.lock);
    if (void *again = dlopen(ProcName(m_held).c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(again);
}

} // namespace platform::process
