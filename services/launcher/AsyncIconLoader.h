#pragma once
// One icon request of a script: BeginLoadIcon hands the path to the icon loader's
// thread, and OnComplete tells on the UI thread whether an image is now there.
// The object may be reused; each request gives one OnComplete.
#include "foundation/BString.h"
#include "services/io/AsyncTask.h"
#include "services/launcher/LaunchItem.h"

namespace Qxv::Services::Launcher {

class IconLoader;

class AsyncIconLoader : public Trelin::IO::AsyncTask {
public:
    AsyncIconLoader();

    // Queues the request with the process's icon loader; true.
    bool BeginLoadIcon(const Bstrlib::BString &path);
    // The same with a loader of the caller's.
    bool BeginLoadIcon(IconLoader &loader, const Bstrlib::BString &path);
    // The image of the last delivered request, or none; the loader keeps it.
    tavra::Image *GetImage() const noexcept { return m_image.get(); }

    // (the requester's script object, whether an image is present)
    lodrin::event<void(lodrin::SwigScriptObject, bool)> OnComplete;

    lodrin::SwigScriptObject CreateScriptObject() override;
    static inline void *s_scriptType = nullptr;

protected:
    // Icon requests go to the icon loader's thread, never to a task thread.
    int Run() override { return 1; }

private:
    friend class IconLoader;
    ImagePtr m_image;
};

} // namespace Qxv::Services::Launcher
