#pragma once
// How a file download ended, as the downloader's completion event reports it.
#include <cstdint>

namespace Trelin::Services::HTTP {

struct FileDownloadStatus {
    enum Value : std::int32_t { Success = 0, Failed = 1, NotModified = 2 };
};

} // namespace Trelin::Services::HTTP
