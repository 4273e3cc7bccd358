#pragma once
// What the MIME parsers report as they read.
#include <cstddef>

namespace Trelin::messaging {

struct MimeEntity;

class IMimeHandler {
public:
    virtual ~IMimeHandler() = default;
    virtual void OnHeaders(MimeEntity &entity) = 0;
    virtual void OnBodyBegin(MimeEntity &entity) = 0;
    virtual void OnBodyData(MimeEntity &entity, const unsigned char *bytes, std::size_t count) = 0;
    virtual void OnBodyEnd(MimeEntity &entity) = 0;
};

} // namespace Trelin::messaging
