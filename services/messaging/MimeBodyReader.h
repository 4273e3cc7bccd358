#pragma once
// Reads a raw MIME message for the mail pages: keeps the first text/plain or
// text/html leaf (converted from its charset; HTML into plain text) as the body,
// and the message's "to" header as the recipients.
#include <cstddef>
#include <memory>
#include <string>

#include "foundation/BString.h"
#include "services/messaging/IMimeHandler.h"
#include "services/messaging/MimeEntity.h"

namespace Trelin::messaging {

class MimeEntityParser;

class MimeBodyReader final : public IMimeHandler {
public:
    // Either string may be null: then that part is not wanted.
    MimeBodyReader(Bstrlib::BString *recipients, Bstrlib::BString *body);
    ~MimeBodyReader() override;

    // The whole message in one call.
    bool Feed(const unsigned char *bytes, std::size_t length);

    void OnHeaders(MimeEntity &entity) override;
    void OnBodyBegin(MimeEntity &entity) override;
    void OnBodyData(MimeEntity &entity, const unsigned char *bytes, std::size_t count) override;
    void OnBodyEnd(MimeEntity &entity) override;

private:
    enum class Mode { None, Plain, Html };

    Bstrlib::BString *m_recipients;
    Bstrlib::BString *m_body;
    Mode m_mode = Mode::None;
    bool m_taken = false;
    unsigned m_codePage = 0;
    std::size_t m_unread = 0; // bytes of the message not yet handed to the parser
    std::string m_part;
    MimeEntity m_message;
};

} // namespace Trelin::messaging
