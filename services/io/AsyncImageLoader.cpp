#include "services/io/AsyncImageLoader.h"

#include "services/io/ImagingFactory.h"

namespace Trelin::IO {

namespace imaging = platform::imaging;

AsyncImageLoader::AsyncImageLoader() : m_image(new tavra::Image) {}

bool AsyncImageLoader::BeginLoadFile(const Bstrlib::BString &path, bool rescale, bool resize)
{
    if (IsRunning() || path.length() == 0)
        return false;
    m_path = path;
    m_rescale = rescale && !resize;
    m_resize = resize;
    return Start();
}

lodrin::SwigScriptObject AsyncImageLoader::CreateScriptObject()
{
    return lodrin::SwigScriptObject{s_scriptType, this, 0};
}

int AsyncImageLoader::Run()
{
    if (IsCancelled())
        return 0;
    ImagingFactory::ImagePtr picture;
    const imaging::HRESULT opened = ImagingFactory::CreateImageFromFile(picture, m_path);
    // A picture is outside data: what the platform decoder reads is taken from it,
    // whatever its size, and what it refuses never reaches the engine's own
    // codecs. Those read only the formats the platform does not.
    if (imaging::Succeeded(opened)) {
        if (imaging::Failed(ImagingFactory::DecodeToImage(picture, *m_image)))
            return 0;
    } else if (opened != imaging::E_UNSUPPORTED || m_useImagingFactory || !m_image->LoadFile(m_path)) {
        return 0;
    }
    picture.reset();
    const int one = 1 << 16;
    m_textureCoords = tavra::RectF(0, 0, one, one);
    bool rescale = m_rescale;
    if (m_rescale || m_resize) {
        if (IsCancelled())
            return 0;
        if (m_resize) {
            const int width = m_image->GetWidth();
            const int height = m_image->GetHeight();
            if (m_image->ResizeForTexture()) {
                m_textureCoords.width = lodrin::fixed::FromFloat(float(double(width) / m_image->GetWidth()));
                m_textureCoords.height = lodrin::fixed::FromFloat(float(double(height) / m_image->GetHeight()));
            } else {
                rescale = true;
            }
        }
        if (rescale && !m_image->RescaleForTexture())
            return 0;
    }
    return 1;
}

} // namespace Trelin::IO
