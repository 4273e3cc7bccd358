/*
 * Converts a picture in two stages: ResizeImage stores the job in members and starts the task
 * thread, where Run opens the source and writes the resized copy. The run's result is 1 on success
 * and 0 otherwise.
 */
#include "services/io/AsyncImageFactoryLoader.h"

#include "services/io/ImagingFactory.h"

namespace Trelin::IO {

bool AsyncImageFactoryLoader::ResizeImage(const Bstrlib::BString &source, const Bstrlib::BString &destination,
                                          int encoderType, int width, int height, bool keepAspect, bool allowEnlarging)
{
    // The running check comes before the assignments because Run reads these members on its own
    // thread without a lock.
    if (IsRunning() || source.length() == 0 || destination.length() == 0)
        return false;
    m_source = source;
    m_destination = destination;
    m_encoderType = encoderType;
    m_width = width;
    m_height = height;
    m_keepAspect = keepAspect;
    m_allowEnlarging = allowEnlarging;
    return Start();
}

lodrin::SwigScriptObject AsyncImageFactoryLoader::CreateScriptObject()
{
    return lodrin::SwigScriptObject{s_scriptType, this, 0};
}

int AsyncImageFactoryLoader::Run()
{
    // Cancellation is looked at once, before the file is opened; a later Cancel waits for the
    // whole conversion.
    if (IsCancelled())
        return 0;
    ImagingFactory::ImagePtr picture;
    if (platform::imaging::Failed(ImagingFactory::CreateImageFromFile(picture, m_source)))
        return 0;
    const platform::imaging::HRESULT hr =
        ImagingFactory::ResizeImageFile(picture, m_destination, EncoderType::MimeType(m_encoderType), m_width, m_height,
                                        m_keepAspect, m_allowEnlarging, m_quality);
    return platform::imaging::Succeeded(hr) ? 1 : 0;
}

} // namespace Trelin::IO
