#include "services/messaging/MimeBodyReader.h"

#include "platform/debug/DebugOutput.h"
#include "platform/text/CodePage.h"
#include "services/messaging/CodePageFromCharset.h"
#include "services/messaging/HtmlTextConverter.h"
#include "services/messaging/MimeEntityParser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Trelin::messaging {

namespace {

// Big enough that the charset converter's set-up is paid rarely, small enough
// to stay in the cache.
constexpr std::size_t kDecodeSlice = 64 * 1024;
// Bytes looked at together when widening by a table.
constexpr std::size_t kWidenBlock = 16;
// A body at least this large is written around the cache.
constexpr std::size_t kStreamedBytes = 8u << 20;

// The code page's unit for each byte, when every byte decodes alone to one unit
// (as in every code page decoded in pieces but UTF-8); false otherwise.
bool ByteTable(unsigned codePage, std::array<char16_t, 256> &table)
{
    if (!DecodesInPieces(codePage) || codePage == platform::text::CodePageUtf8)
        return false;
    char bytes[256];
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    std::u16string units;
    AppendDecoded(units, std::string_view(bytes, sizeof bytes), codePage);
    if (units.size() != table.size())
        return false;
    std::copy(units.begin(), units.end(), table.begin());
    return true;
}

} // namespace

MimeBodyReader::MimeBodyReader(Bstrlib::BString *recipients, Bstrlib::BString *body)
    : m_recipients(recipients), m_body(body)
{
}

MimeBodyReader::~MimeBodyReader() = default;

bool MimeBodyReader::Feed(const unsigned char *bytes, std::size_t length)
{
    if (length == 0)
        return true;
    Begin(length);
    Take(bytes, length);
    End();
    return true;
}

void MimeBodyReader::Begin(std::size_t length)
{
    m_length = length;
    m_parser = std::make_unique<MimeEntityParser>(*this, m_message);
}

void MimeBodyReader::Take(const unsigned char *bytes, std::size_t count)
{
    if (m_parser && count)
        m_parser->Feed(bytes, count);
}

void MimeBodyReader::End()
{
    if (!m_parser)
        return;
    m_parser->Finish();
    m_parser.reset();
}

void MimeBodyReader::OnHeaders(MimeEntity &entity)
{
    if (entity.parent || !m_recipients)
        return;
    if (const MimeHeader *to = entity.Find("to"))
        *m_recipients = Bstrlib::BString::__UTF8ToBString(to->value.data(), int(to->value.size()));
}

MimeBodyReader::Mode MimeBodyReader::ModeOf(const MimeEntity &entity) const
{
    if (m_taken || !MimeEntity::TokenEquals(entity.type, "text"))
        return Mode::None;
    if (MimeEntity::TokenEquals(entity.subtype, "plain"))
        return Mode::Plain;
    if (MimeEntity::TokenEquals(entity.subtype, "html"))
        return Mode::Html;
    return Mode::None;
}

bool MimeBodyReader::WantsBody(const MimeEntity &entity)
{
    return m_body && ModeOf(entity) != Mode::None;
}

void MimeBodyReader::OnBodyBegin(MimeEntity &entity)
{
    m_mode = ModeOf(entity);
    if (m_mode == Mode::None)
        return;
    m_taken = true;
    m_codePage = 0;
    const std::string charset = entity.Parameter("charset");
    if (!charset.empty()) {
        platform::debug::Write(u"[MimeBodyReader] charset " + std::u16string(charset.begin(), charset.begin() + std::ptrdiff_t(std::min<std::size_t>(charset.size(), 64))) + u"\r\n");
        m_codePage = CodePageFromCharset(Bstrlib::BString::__UTF8ToBString(charset.data(), int(charset.size())));
    }
    m_inPieces = m_mode == Mode::Plain && DecodesInPieces(m_codePage);
    m_byTable = m_inPieces && m_body && ByteTable(m_codePage, m_table);
    m_asciiKept = m_identity = false;
    if (m_byTable) {
        m_asciiKept = true;
        m_identity = true;
        for (unsigned b = 0; b < m_table.size(); ++b) {
            if (m_table[b] != b) {
                m_identity = false;
                m_asciiKept = m_asciiKept && b >= 0x80;
            }
        }
    }
    // A part kept whole is at most the message: room for it at once, instead of a
    // copy of all of it each time a growing part outgrows its buffer.
    if (m_body && !m_inPieces)
        m_part.reserve(m_length);
}

void MimeBodyReader::OnBodyData(MimeEntity &, const unsigned char *bytes, std::size_t count)
{
    if (m_mode == Mode::None || !m_body)
        return;
    if (m_byTable) {
        TakeByTable(bytes, count);
    } else if (m_inPieces) {
        TakePlain(std::string_view(reinterpret_cast<const char *>(bytes), count));
    } else {
        m_part.append(reinterpret_cast<const char *>(bytes), count);
    }
}

// Widened straight into the body: each unit is written once, where it stays.
void MimeBodyReader::TakeByTable(const unsigned char *bytes, std::size_t count)
{
    Bstrlib::BString &text = Text();
    const bool streamed = std::size_t(text.capacity()) * sizeof(char16_t) >= kStreamedBytes;
    while (count > 0) {
        const std::size_t n = std::min(count, kDecodeSlice);
        char16_t *const out = text.extend(int(n));
        if (streamed)
            WidenStreamed(bytes, n, out);
        else
            Widen(bytes, n, out);
        bytes += n;
        count -= n;
    }
}

// Blocks of plain ASCII widen without the table; a block is copied out first so
// that the compiler knows nothing aliases it, and widens it at once.
void MimeBodyReader::Widen(const unsigned char *bytes, std::size_t n, char16_t *out) const
{
    const char16_t *const table = m_table.data();
    std::size_t i = 0;
    if (m_asciiKept) {
        for (; i + kWidenBlock <= n; i += kWidenBlock) {
            unsigned char block[kWidenBlock];
            std::memcpy(block, bytes + i, kWidenBlock);
            unsigned char high = 0;
            for (const unsigned char byte : block)
                high |= byte;
            char16_t wide[kWidenBlock];
            if (high < 0x80 || m_identity) {
                for (std::size_t k = 0; k < kWidenBlock; ++k)
                    wide[k] = block[k];
            } else {
                for (std::size_t k = 0; k < kWidenBlock; ++k)
                    wide[k] = table[block[k]];
            }
            std::memcpy(out + i, wide, sizeof wide);
        }
    }
    for (; i < n; ++i)
        out[i] = table[bytes[i]];
}

// As Widen, for a body larger than the cache: its units are written around the
// cache, which they would only push the message itself out of.
void MimeBodyReader::WidenStreamed(const unsigned char *bytes, std::size_t n, char16_t *out) const
{
#if defined(__SSE2__)
    const char16_t *const table = m_table.data();
    std::size_t i = 0;
    if (m_asciiKept) {
        // Up to the first unit on a 16-byte boundary, one at a time.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i)
            out[i] = table[bytes[i]];
        if ((reinterpret_cast<std::uintptr_t>(out + i) & 15) == 0) {
            const __m128i zero = _mm_setzero_si128();
            for (; i + kWidenBlock <= n; i += kWidenBlock) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
                if (!m_identity && _mm_movemask_epi8(block) != 0) {
                    alignas(16) char16_t wide[kWidenBlock];
                    for (std::size_t k = 0; k < kWidenBlock; ++k)
                        wide[k] = table[bytes[i + k]];
                    _mm_stream_si128(reinterpret_cast<__m128i *>(out + i), _mm_load_si128(reinterpret_cast<const __m128i *>(wide)));
                    _mm_stream_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_load_si128(reinterpret_cast<const __m128i *>(wide + 8)));
                    continue;
                }
                _mm_stream_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(block, zero));
                _mm_stream_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(block, zero));
            }
            _mm_sfence();
        }
    }
    for (; i < n; ++i)
        out[i] = table[bytes[i]];
#else
    Widen(bytes, n, out);
#endif
}

// Small blocks gather into a slice; a long block is decoded where it lies. The
// bytes of a character not yet complete wait for the next block.
void MimeBodyReader::TakePlain(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_part.empty() && bytes.size() >= kDecodeSlice) {
            const std::size_t cut = DecodableLength(bytes.substr(0, kDecodeSlice), m_codePage);
            if (cut > 0) {
                DecodePiece(bytes.substr(0, cut));
                bytes.remove_prefix(cut);
                continue;
            }
        }
        const std::size_t fill = std::min(bytes.size(), kDecodeSlice - std::min(kDecodeSlice, m_part.size()));
        m_part.append(bytes.substr(0, fill));
        bytes.remove_prefix(fill);
        if (m_part.size() < kDecodeSlice)
            continue;
        const std::size_t cut = DecodableLength(m_part, m_codePage);
        DecodePiece(std::string_view(m_part).substr(0, cut));
        m_part.erase(0, cut);
        if (cut == 0) {
            // Cannot happen for the code pages taken in pieces; kept whole, to be sure.
            m_part.append(bytes);
            return;
        }
    }
}

Bstrlib::BString &MimeBodyReader::Text()
{
    if (m_text.isNull()) {
        // No more units than bytes come out of any code page: the rest of the
        // message fits, and the text is written once, into its final place.
        const std::size_t room = m_length + 2;
        m_text = room < std::size_t(INT32_MAX / 2) ? Bstrlib::BString(int(room), u"") : Bstrlib::BString(u"");
    }
    return m_text;
}

void MimeBodyReader::DecodePiece(std::string_view bytes)
{
    if (bytes.empty())
        return;
    m_wide.clear();
    AppendDecoded(m_wide, bytes, m_codePage);
    if (!m_wide.empty())
        std::memcpy(Text().extend(int(m_wide.size())), m_wide.data(), m_wide.size() * sizeof(char16_t));
}

void MimeBodyReader::OnBodyEnd(MimeEntity &)
{
    if (m_mode == Mode::None)
        return;
    const Mode mode = m_mode;
    m_mode = Mode::None;
    if (!m_body)
        return;
    if (mode == Mode::Plain) {
        if (m_text.isNull()) {
            // A short part, one kept whole, or an empty one: straight to UTF-16, which
            // the body is kept in.
            m_wide.clear();
            AppendDecoded(m_wide, m_part, m_codePage);
            *m_body = Bstrlib::BString(std::u16string_view(m_wide));
        } else {
            DecodePiece(m_part);
            // Room reserved for the whole message but mostly unused is given back.
            if (m_text.length() < m_text.capacity() / 2)
                m_text = Bstrlib::BString(m_text.view());
            *m_body = std::move(m_text);
            m_text = Bstrlib::BString();
        }
    } else {
        const std::string utf8 = DecodeToUtf8(m_part, m_codePage);
        std::string().swap(m_part);
        HtmlTextConverter(m_body).Convert(utf8.data(), utf8.size());
    }
    std::string().swap(m_part);
    std::u16string().swap(m_wide);
}

} // namespace Trelin::messaging
