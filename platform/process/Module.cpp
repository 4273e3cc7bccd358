#include "platform/process/Module.h"

#include "platform/fs/CePath.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

#include <dlfcn.h>

namespace platform::process {
namespace {

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view tail)
{
    return text.size() >= tail.size() && platform::text::EqualNoCase(text.substr(text.size() - tail.size()), tail);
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
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (error) {
            const char *reason = dlerror();
            *error = reason ? reason : "cannot load " + file;
        }
        return nullptr;
    }
    return std::shared_ptr<Module>(new Module(handle, file));
}

std::shared_ptr<Module> Module::Loaded(std::u16string_view name)
{
    const std::string file = HostFile(name);
    if (file.empty())
        return nullptr;
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    return handle ? std::shared_ptr<Module>(new Module(handle, file)) : nullptr;
}

Module::~Module()
{
    dlclose(m_handle);
}

void *Module::Symbol(const char *name) const
{
    return dlsym(m_handle, name);
}

void Module::KeepLoaded()
{
    // Marked to stay: its last dlclose no longer unloads it.
    if (void *again = dlopen(m_file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(again);
}

} // namespace platform::process
