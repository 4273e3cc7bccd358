#pragma once
// What the MIME parsers report as they read.
#include <cstddef>

namespace Trelin::messaging {

struct MimeEntity;

class IMimeHandler {
public:
    virtual ~IMimeHandler() = default;
    virtual void OnHeaders(MimeEntity &entity) = 0;
    // Asked as a leaf's body begins: whether its decoded bytes are wanted. A leaf
    // that is not (a picture behind the text shown, say) is passed over without
    // decoding: its begin and end are told, no data.
    virtual bool WantsBody(const MimeEntity &) { return true; }
    virtual void OnBodyBegin(MimeEntity &entity) = 0;
    virtual void OnBodyData(MimeEntity &entity, const unsigned char *bytes, std::size_t count) = 0;
    virtual void OnBodyEnd(MimeEntity &entity) = 0;
};

} // namespace Trelin::messaging
