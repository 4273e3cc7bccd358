#pragma once
// The two outside libraries of the operator edition, bound entry point by entry
// point the first time each is needed. They load only from the device's
// "\Windows" folder (platform::process::Module), never through a search path.
// Their entry points are named here as the operator's headers name them; the
// alias table in the source maps each to the plain C name our builds export.
// A library or entry that is missing is looked for again at the next use; once
// bound, both stay for the life of the process. UI thread only.
namespace Trelin::Operators::Ambrel {

class AmbrelLibraries {
public:
    enum class Library { Downloads, Photos };

    static constexpr const char16_t *kDownloadsLibrary = u"AmbrelDownloads.DLL";
    static constexpr const char16_t *kPhotosLibrary = u"nbAmbrelPhotoAPI.DLL";

    // The entry, or null when the library or the entry is missing.
    static void *Bind(Library library, const char *name);

    // The exported name that stands for an operator name, null when the table has none.
    static const char *ExportedName(Library library, const char *name);
};

} // namespace Trelin::Operators::Ambrel
