/*
 * Builds a complete mail message in memory, the input of the mail benchmarks. Message() seeds one
 * generator from the size asked for and passes it through the body text, the notes and the photo
 * in turn, so each draw shifts all that follow and a change in call order changes the bytes. The
 * text and its HTML twin grow from the same lines; encoders append to a string the caller owns.
 * Message() then joins the encoded parts between fixed headers and boundaries.
 */
#pragma once
// A mail message shaped like what a person receives, of about a given size: the
// usual header lines (recipients and subject in encoded words), a multipart/mixed
// body holding a multipart/alternative (quoted-printable UTF-8 text of varied
// lines, with soft breaks and escapes, and the same text as base64 HTML), a base64
// JPEG photo and a quoted-printable text attachment. Made from a fixed seed: the
// same size gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace benchmail {

// A xorshift generator: small, and its sequence depends on nothing but the seed. The seed must not
// be zero, since shifts and exclusive-ors of zero give zero for ever; a nonzero state never turns
// into zero.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives 0 to n - 1, so Below(8) gives 0 to 7. A zero n would divide by zero.
    std::size_t Below(std::size_t n) { return std::size_t(Next() % n); }

private:
    std::uint64_t m_state;
};

// Words of a European office's mail, some with accents (two and three UTF-8 bytes).
inline const std::vector<std::string_view> &Words()
{
    // Each piece but the last ends in a space; without it the words at the seam would run
    // together.
    static constexpr std::string_view kList =
        "the meeting on Thursday is moved to room 4.12 and we will need the budget figures before then please "
        "send your comments café résumé Zürich naïve déjà vu Übergabe prévu São Paulo €1,250 – Größe señor "
        "coöperation of a for with that this it as at by from our team project report quarter attached draft "
        "version final review schedule customer invoice delivery Kind regards, thanks! (see below) x=3 50% "
        "e-mail: https://example.org/a?b=1&c=2";
    // Split once, on the first call. The views point into kList, which is static, so they stay
    // valid for the whole run.
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> list;
        for (std::size_t at = 0; at < kList.size();) {
            // After the last word find() gives npos; the minimum turns that into the end of the
            // list, and the next start, one past it, ends the loop.
            const std::size_t space = std::min(kList.find(' ', at), kList.size());
            list.push_back(kList.substr(at, space - at));
            at = space + 1;
        }
        return list;
    }();
    return words;
}

inline std::string Sentence(Random &random, std::size_t words)
{
    std::string line;
    for (std::size_t i = 0; i < words; ++i) {
        if (i)
            line += ' ';
        line += Words()[random.Below(Words().size())];
    }
    return line;
}

// Lines as people write them: paragraphs of one long line, short lines, quoted
// replies, blank lines between.
inline std::string TextLine(Random &random)
{
    // Of eight equal draws one is blank, one a quoted reply, one a short line of 1 to 5 words, and
    // five are long lines of 8 to 57 words.
    switch (random.Below(8)) {
    case 0: return {};
    case 1: return "> " + Sentence(random, 3 + random.Below(10));
    case 2: return Sentence(random, 1 + random.Below(5));
    default: return Sentence(random, 8 + random.Below(50));
    }
}

// Quoted-printable as mailers write it: lines of at most 76, soft breaks, "="
// and every byte outside printable ASCII escaped, CR LF line ends.
inline void AppendQuotedPrintable(std::string &out, std::string_view line)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // A space that closes the line is escaped too, because blanks at a line's end may be lost
        // in transport. A CR or LF inside the line would come out as =0D or =0A, so callers pass
        // one line without its end.
        const bool escaped = byte == '=' || byte >= 0x7F || byte < 0x20 || (last && byte == ' ');
        // The width is known before anything is written, so an escape is never split by a soft
        // break.
        const std::size_t width = escaped ? 3 : 1;
        // Stops at 75 to leave room for the "=" of the soft break, 76 in all. At column 72 an
        // escape still fits (75); at column 73 it would reach 76 and goes to the next line.
        if (column + width > 75) {
            out += "=\r\n";
            column = 0;
        }
        if (escaped) {
            out += '=';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += char(byte);
        }
        column += width;
    }
    out += "\r\n";
}

// Takes a part's whole content in one call: padding marks the end of the data, and the column
// count starts afresh each time.
inline void AppendBase64(std::string &out, std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        // Missing bytes count as zero and padding replaces their digits: the single byte 0x41
        // makes the group 0x410000 and comes out as "QQ==". The cast to unsigned keeps bytes from
        // 0x80 up from spreading sign bits over the group.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += n > 1 ? kDigits[(group >> 6) & 63] : '=';
        out += n > 2 ? kDigits[group & 63] : '=';
        column += 4;
        // 76 digits are 19 groups, or 57 bytes. Input that ends just there has its line end
        // already, hence the check after the loop.
        if (column == 76) {
            out += "\r\n";
            column = 0;
        }
    }
    if (column)
        out += "\r\n";
}

// Quotes are left as they are, so the result fits between tags but not inside an attribute value.
inline std::string HtmlEscaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The text of the message body and its HTML twin, about `bytes` long once encoded.
inline void TextAndHtml(Random &random, std::size_t textBytes, std::size_t htmlBytes, std::string &text,
                        std::string &html)
{
    std::string plain;
    html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
           "<style>p { margin: 0 } .sig { color: #666 }</style></head><body>\r\n";
    // Base64 grows by a third.
    while (text.size() < textBytes || html.size() * 4 / 3 < htmlBytes) {
        const std::string line = TextLine(random);
        if (text.size() < textBytes)
            AppendQuotedPrintable(text, line);
        if (html.size() * 4 / 3 < htmlBytes) {
            if (line.empty())
                html += "<p><br></p>\r\n";
            else if (line[0] == '>')
                html += "<blockquote>" + HtmlEscaped(line.substr(2)) + "</blockquote>\r\n";
            else if (random.Below(4) == 0)
                html += "<p><b>" + HtmlEscaped(line) + "</b></p>\r\n";
            else
                html += "<div dir=\"ltr\">" + HtmlEscaped(line) + "</div>\r\n";
        }
    }
    html += "<p class=\"sig\">-- <br>Ann Lindqvist</p></body></html>\r\n";
}

// A photo's bytes: a JPEG's start, then what compressed data looks like (any byte).
inline std::string Photo(Random &random, std::size_t bytes)
{
    // The length is given because the bytes include zeros, at which a plain C string would end.
    std::string photo("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x48\x00\x48\x00\x00", 20);
    photo.reserve(bytes + 2);
    while (photo.size() + 8 <= bytes) {
        const std::uint64_t word = random.Next();
        photo.append(reinterpret_cast<const char *>(&word), 8);
    }
    photo += "\xFF\xD9";
    return photo;
}

inline std::string Message(std::size_t bytes)
{
    // The size is part of the seed, so messages of different sizes differ in content and not just
    // in length.
    Random random(0x5EED0000ULL + bytes);
    std::string text;
    std::string html;
    // The shares of the encoded message are 15% text, 20% HTML, 15% notes and 50% photo.
    TextAndHtml(random, bytes * 15 / 100, bytes * 20 / 100, text, html);
    std::string notes;
    while (notes.size() < bytes * 15 / 100)
        AppendQuotedPrintable(notes, TextLine(random));
    // Three quarters of the photo's share, as base64 turns 3 bytes into 4: for 1 MiB, 393,216 raw
    // bytes become 524,288 digits.
    const std::string photo = Photo(random, bytes * 50 / 100 * 3 / 4);

    std::string m;
    // The extra eighth covers line ends and headers, so a large message is joined without moving
    // the string.
    m.reserve(bytes + bytes / 8);
    m += "Return-Path: <erik.sandberg@example.com>\r\n"
         "Received: from mail.example.com (mail.example.com [192.0.2.25])\r\n"
         "\tby mx.example.org with ESMTPS id 4F2a9c1x; Tue, 10 Nov 2026 09:14:03 +0100\r\n"
         "Received: from [10.0.0.12] (unknown [198.51.100.7])\r\n"
         "\tby mail.example.com (Postfix) with ESMTPSA id 1B2C3D; Tue, 10 Nov 2026 09:14:01 +0100\r\n"
         "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.com; s=mail;\r\n"
         "\th=from:to:cc:subject:date:message-id; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\r\n"
         "\tb=dGhpcyBpcyBub3QgYSByZWFsIHNpZ25hdHVyZSBidXQgaXQgbG9va3MgbGlrZSBvbmU=\r\n"
         "From: =?UTF-8?Q?Erik_Sandstr=C3=B6m?= <erik.sandberg@example.com>\r\n"
         "To: =?UTF-8?B?QW5uIExpbmRxdmlzdA==?= <ann@example.org>, \"Team\" <team@example.org>\r\n"
         "Cc: =?ISO-8859-1?Q?J=F6rg_M=FCller?= <joerg@example.net>\r\n"
         "Subject: =?UTF-8?B?UmU6IEJ1ZGdldCBmw7xyIFEzIOKAkyBFbnR3dXJm?=\r\n"
         "Date: Tue, 10 Nov 2026 09:13:58 +0100\r\n"
         "Message-ID: <8f3a2c1e-55b4-4c2e-9d1a-2b7c9e0f4a11@example.com>\r\n"
         "In-Reply-To: <c0ffee00-1234-4abc-8def-0123456789ab@example.org>\r\n"
         "MIME-Version: 1.0\r\n"
         "User-Agent: Mail/2.4\r\n"
         "Content-Type: multipart/mixed;\r\n"
         "\tboundary=\"------------mixed0A1B2C3D4E5F\"\r\n"
         "\r\n"
         "This is a multi-part message in MIME format.\r\n"
         "--------------mixed0A1B2C3D4E5F\r\n"
         "Content-Type: multipart/alternative;\r\n"
         "\tboundary=\"------------alt9F8E7D6C5B4A\"\r\n"
         "\r\n"
         "--------------alt9F8E7D6C5B4A\r\n"
         "Content-Type: text/plain; charset=UTF-8; format=flowed\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n";
    m += text;
    // The CR LF in front belongs to the boundary; the text above keeps the line end it closed
    // with.
    m += "\r\n--------------alt9F8E7D6C5B4A\r\n"
         "Content-Type: text/html; charset=UTF-8\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n";
    AppendBase64(m, html);
    // The closing "--" ends the inner multipart, which makes the photo a neighbour of the two
    // alternatives and not a third one.
    m += "\r\n--------------alt9F8E7D6C5B4A--\r\n"
         "\r\n--------------mixed0A1B2C3D4E5F\r\n"
         "Content-Type: image/jpeg; name=\"IMG_2041.jpg\"\r\n"
         "Content-Disposition: attachment; filename=\"IMG_2041.jpg\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "\r\n";
    AppendBase64(m, photo);
    // This is text/plain as well, so it must come after the body: the GMime peer shows the first
    // text leaf it meets, and it expects four leaves in all.
    m += "\r\n--------------mixed0A1B2C3D4E5F\r\n"
         "Content-Type: text/plain; charset=UTF-8; name=\"notes.txt\"\r\n"
         "Content-Disposition: attachment; filename=\"notes.txt\"\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n";
    m += notes;
    m += "\r\n--------------mixed0A1B2C3D4E5F--\r\n";
    return m;
}

} // namespace benchmail
