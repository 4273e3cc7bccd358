#pragma once
// Re-encodes a picture file at another size and in another format on a thread of
// its own, replacing any file at the destination.
#include "foundation/BString.h"
#include "services/io/AsyncTask.h"
#include "services/io/EncoderType.h"

namespace Trelin::IO {

class AsyncImageFactoryLoader : public AsyncTask {
public:
    // False while a run is in progress or when a path is empty.
    bool ResizeImage(const Bstrlib::BString &source, const Bstrlib::BString &destination, int encoderType, int width,
                     int height, bool keepAspect, bool allowEnlarging);
    int GetQuality() const noexcept { return m_quality; }
    void SetQuality(int quality) noexcept { m_quality = quality; }

    lodrin::SwigScriptObject CreateScriptObject() override;
    static inline void *s_scriptType = nullptr;

protected:
    int Run() override;

private:
    Bstrlib::BString m_source;
    Bstrlib::BString m_destination;
    int m_width = 0;
    int m_height = 0;
    int m_quality = 100;
    bool m_keepAspect = false;
    bool m_allowEnlarging = false;
    int m_encoderType = EncoderType::BMP;
};

} // namespace Trelin::IO
