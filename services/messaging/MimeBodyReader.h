#pragma once
// Reads a raw MIME message for the mail pages: keeps the first text/plain or
// text/html leaf (converted from its charset; HTML into plain text) as the body,
// and the message's "to" header as the recipients.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
    // The message in blocks, as a store reads it: its whole length first, then its
    // bytes in order in blocks of any size, then the end. The result is Feed's with
    // all the bytes at once.
    void Begin(std::size_t length);
    void Take(const unsigned char *bytes, std::size_t count);
    void End();

    void OnHeaders(MimeEntity &entity) override;
    // Only the leaf it keeps: the others are not decoded.
    bool WantsBody(const MimeEntity &entity) override;
    void OnBodyBegin(MimeEntity &entity) override;
    void OnBodyData(MimeEntity &entity, const unsigned char *bytes, std::size_t count) override;
    void OnBodyEnd(MimeEntity &entity) override;

private:
    enum class Mode { None, Plain, Html };
    // The mode the leaf would be read in: None for a leaf not kept.
    Mode ModeOf(const MimeEntity &entity) const;

    void TakePlain(std::string_view bytes);
    void TakeByTable(const unsigned char *bytes, std::size_t count);
    void Widen(const unsigned char *bytes, std::size_t count, char16_t *out) const;
    void WidenStreamed(const unsigned char *bytes, std::size_t count, char16_t *out) const;
    void DecodePiece(std::string_view bytes);
    // The body's text, made at its first piece with room for the rest of the message.
    Bstrlib::BString &Text();

    Bstrlib::BString *m_recipients;
    Bstrlib::BString *m_body;
    Mode m_mode = Mode::None;
    bool m_taken = false;
    unsigned m_codePage = 0;
    std::size_t m_length = 0; // of the whole message: no part decodes to more
    // The taken part's bytes; of a plain part only those not yet decoded.
    std::string m_part;
    // A plain part goes to UTF-16 a slice at a time, when its code page allows, so
    // that a long part is written once, into the body's own buffer.
    bool m_inPieces = false;
    // A code page of one unit per byte decodes by this table, straight from the
    // decoder's output into the body.
    bool m_byTable = false;
    std::array<char16_t, 256> m_table{};
    // The table keeps ASCII as it is; keeps every byte as it is (Latin-1).
    bool m_asciiKept = false;
    bool m_identity = false;
    std::u16string m_wide;
    Bstrlib::BString m_text;
    MimeEntity m_message;
    // From Begin to End.
    std::unique_ptr<MimeEntityParser> m_parser;
};

} // namespace Trelin::messaging
