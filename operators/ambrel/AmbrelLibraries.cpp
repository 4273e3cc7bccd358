/*
 * Resolves operator entry names to addresses in two libraries and remembers what it found. Bind
 * looks in the library's cache first, then translates the name through the alias table, loads the
 * module if needed and asks it for the symbol. The cache and the module pointer are process-wide
 * and have no lock, which is why calls must stay on one thread.
 */
#include "operators/ambrel/AmbrelLibraries.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/process/Module.h"

namespace Trelin::Operators::Ambrel {
namespace {

// Pairs the decorated name callers pass with the plain name looked up in the module; a new entry
// point needs a row here before Bind can find it.
struct Alias {
    const char *name;
    const char *exported;
};

// Our builds of the libraries export plain C names, each taking the library's
// object first; the library makes and frees its own object.
constexpr Alias kDownloadsAliases[] = {
    {"??0AmbrelDownloads@@QAA@XZ", "AmbrelDownloads_Create"},
    {"??1AmbrelDownloads@@UAA@XZ", "AmbrelDownloads_Destroy"},
    {"?resetCategories@AmbrelDownloads@@QAAXXZ", "AmbrelDownloads_resetCategories"},
    {"?getCategoryCount@AmbrelDownloads@@QAAHXZ", "AmbrelDownloads_getCategoryCount"},
    {"?getNextCategory@AmbrelDownloads@@QAA_NPAPA_W0PAH@Z", "AmbrelDownloads_getNextCategory"},
    {"?launchCategory@AmbrelDownloads@@QAA_NH@Z", "AmbrelDownloads_launchCategory"},
    {"?getNextThumbnail@AmbrelDownloads@@QAA_NHPAPA_W00PA_N@Z", "AmbrelDownloads_getNextThumbnail"},
    {"?setNextThumbnail@AmbrelDownloads@@QAA_NH@Z", "AmbrelDownloads_setNextThumbnail"},
    {"?actionCurrentThumbnail@AmbrelDownloads@@QAA_NH@Z", "AmbrelDownloads_actionCurrentThumbnail"},
    {"?launchSettings@AmbrelDownloads@@QAA_NXZ", "AmbrelDownloads_launchSettings"},
    {"?launchAbout@AmbrelDownloads@@QAA_NXZ", "AmbrelDownloads_launchAbout"},
    {"?updateNow@AmbrelDownloads@@QAA_NXZ", "AmbrelDownloads_updateNow"},
    {"?newContentAvailable@AmbrelDownloads@@QAA_NXZ", "AmbrelDownloads_newContentAvailable"},
    {"?acceptNewContent@AmbrelDownloads@@QAAXXZ", "AmbrelDownloads_acceptNewContent"},
};

constexpr Alias kPhotosAliases[] = {
    {"PAPIGetUploadStatus", "PAPIGetUploadStatus"},
};

// What is known of one library so far. The entries are keyed by the caller's name, not the
// exported one.
struct Binding {
    std::shared_ptr<platform::process::Module> module;
    std::map<std::string, void *> entries;
};

// Function-local statics, so each binding is built at first use and does not depend on the
// initialisation order of other files.
Binding &BindingOf(AmbrelLibraries::Library library)
{
    static Binding downloads;
    static Binding photos;
    return library == AmbrelLibraries::Library::Downloads ? downloads : photos;
}

} // namespace

const char *AmbrelLibraries::ExportedName(Library library, const char *name)
{
    if (library == Library::Downloads) {
        for (const Alias &alias : kDownloadsAliases) {
            if (std::strcmp(alias.name, name) == 0)
                return alias.exported;
        }
        return nullptr;
    }
    for (const Alias &alias : kPhotosAliases) {
        if (std::strcmp(alias.name, name) == 0)
            return alias.exported;
    }
    return nullptr;
}

void *AmbrelLibraries::Bind(Library library, const char *name)
{
    Binding &binding = BindingOf(library);
    if (const auto found = binding.entries.find(name); found != binding.entries.end())
        return found->second;
    // A name without a table row ends here, before any attempt to load the library.
    const char *exported = ExportedName(library, name);
    if (!exported)
        return nullptr;
    if (!binding.module) {
        binding.module =
            platform::process::Module::Load(library == Library::Downloads ? kDownloadsLibrary : kPhotosLibrary);
        if (!binding.module)
            return nullptr;
        // Done before any address is cached: the cached pointers lead into the module and would
        // dangle if it were unloaded.
        binding.module->KeepLoaded();
    }
    void *entry = binding.module->Symbol(exported);
    // Only a found address is stored. Caching null would turn one failed lookup into a permanent
    // one.
    if (entry)
        binding.entries.emplace(name, entry);
    return entry;
}

} // namespace Trelin::Operators::Ambrel
