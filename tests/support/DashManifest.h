#pragma once
// A DASH manifest that names one clip (its BaseURL: a file:// address or a bare
// path) as its only segment: what a video reader must never follow to that clip.
#include <string>

namespace testsupport {

inline std::string DashManifest(const std::string &baseUrl, int width, int height, int seconds)
{
    const std::string duration = "PT" + std::to_string(seconds) + "S";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\" "
           "type=\"static\" mediaPresentationDuration=\"" +
           duration +
           "\" minBufferTime=\"PT1S\">\n"
           " <Period><AdaptationSet mimeType=\"video/mp4\">\n"
           "  <Representation id=\"1\" bandwidth=\"1000\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\">\n"
           "   <BaseURL>" +
           baseUrl +
           "</BaseURL>\n"
           "  </Representation>\n"
           " </AdaptationSet></Period>\n"
           "</MPD>\n";
}

} // namespace testsupport
