#pragma once
// Loads a picture file into an engine image on a thread of its own, and can make
// it fit texture rules: resized onto a power-of-two canvas (the texture
// coordinates then say how much of it the picture covers) or rescaled to
// power-of-two sides. Pictures larger than 512 pixels are scaled down while decoding.
#include "foundation/BString.h"
#include "services/io/AsyncTask.h"
#include "tavra/include/Image.h"
#include "tavra/include/RectF.h"

#include <boost/intrusive_ptr.hpp>

namespace Trelin::IO {

class AsyncImageLoader : public AsyncTask {
public:
    AsyncImageLoader();

    // False while a run is in progress or for an empty path. Resize wins over rescale.
    bool BeginLoadFile(const Bstrlib::BString &path, bool rescale = false, bool resize = false);
    // The loader's image; valid as long as the loader.
    tavra::Image *GetImage() const noexcept { return m_image.get(); }
    tavra::RectF GetTextureCoords() const noexcept { return m_textureCoords; }
    bool GetUseImagingFactory() const noexcept { return m_useImagingFactory; }
    void SetUseImagingFactory(bool use) noexcept { m_useImagingFactory = use; }

    lodrin::SwigScriptObject CreateScriptObject() override;
    // The script type of the class, set by its binding.
    static inline void *s_scriptType = nullptr;

protected:
    int Run() override;

private:
    Bstrlib::BString m_path;
    bool m_rescale = false;
    bool m_resize = false;
    bool m_useImagingFactory = false;
    tavra::RectF m_textureCoords;
    boost::intrusive_ptr<tavra::Image> m_image;
};

} // namespace Trelin::IO
