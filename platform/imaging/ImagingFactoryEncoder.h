#pragma once
// An encoder of the imaging factory, bound to a file or a memory stream: the
// picture pushed into it is written in its format, JPEG at the quality set.
#include "platform/imaging/ImagingFactoryImage.h"

#include <string>
#include <vector>

namespace platform::imaging {

class ImagingFactoryEncoder {
public:
    // One of them is used: a host file path, or a stream the encoded bytes are appended to.
    ImagingFactoryEncoder(ImageType type, std::string hostPath, std::vector<std::uint8_t> *stream);

    // Only JPEG has a quality; 1 to 100.
    HRESULT SetQuality(long quality);
    // Writes the picture; the file is replaced.
    HRESULT PushImage(const ImagingFactoryImage &image);

private:
    ImageType m_type;
    std::string m_hostPath;
    std::vector<std::uint8_t> *m_stream;
    long m_quality = 0;
};

using EncoderPtr = std::shared_ptr<ImagingFactoryEncoder>;

} // namespace platform::imaging
