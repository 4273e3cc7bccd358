#include "platform/gdi/TextDraw.h"

#include "platform/text/VisualOrder.h"

#include <algorithm>
#include <vector>

namespace platform::gdi {

namespace {

constexpr char32_t kEllipsis[] = {U'.', U'.', U'.'};
// The source of a character the layout added (an ellipsis's dot).
constexpr uint32_t kAdded = UINT32_MAX;

struct Line {
    std::vector<char32_t> chars;
    // Beside each character, the place in the text of the one it draws (its
    // count of code points before it).
    std::vector<uint32_t> sources;
    int width = 0;
    // Of a paragraph that reads right to left.
    bool rightToLeft = false;
};

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Code points of the text and their places; prefix characters dropped unless
// DT_NOPREFIX ("&&" is one "&").
void Decode(std::u16string_view text, bool prefixes, std::vector<char32_t> &out, std::vector<uint32_t> &sources)
{
    out.clear();
    sources.clear();
    uint32_t place = 0;
    for (size_t i = 0; i < text.size(); ++i, ++place) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (prefixes && c == U'&') {
            if (i + 1 >= text.size() || text[i + 1] != u'&')
                continue;
            ++i;
            ++place;
        }
        out.push_back(c);
        sources.push_back(place);
    }
}

int Advance(Font &font, char32_t c) { return (c == U'\r' || c == U'\n') ? 0 : font.GetGlyph(c).advance; }

int Measure(Font &font, const char32_t *chars, size_t count)
{
    int width = 0;
    for (size_t i = 0; i < count; ++i)
        width += Advance(font, chars[i]);
    return width;
}

// Width without the trailing blanks, which a wrapped line does not show.
int VisibleWidth(Font &font, const std::vector<char32_t> &chars)
{
    size_t end = chars.size();
    while (end > 0 && IsBreakSpace(chars[end - 1]))
        --end;
    return Measure(font, chars.data(), end);
}

void WrapParagraph(Font &font, const char32_t *chars, const uint32_t *sources, size_t count, int width,
                   std::vector<Line> &lines)
{
    Line line;
    size_t i = 0;
    if (count == 0) {
        lines.push_back(std::move(line));
        return;
    }
    while (i < count) {
        // One word and the blanks after it.
        size_t end = i;
        while (end < count && !IsBreakSpace(chars[end]))
            ++end;
        const int wordWidth = Measure(font, chars + i, end - i);
        size_t blanksEnd = end;
        while (blanksEnd < count && IsBreakSpace(chars[blanksEnd]))
            ++blanksEnd;
        if (!line.chars.empty() && line.width + wordWidth > width) {
            line.width = VisibleWidth(font, line.chars);
            lines.push_back(std::move(line));
            line = Line();
        }
        if (wordWidth > width && width > 0) {
            // A word longer than the line (an address, a run of one letter) breaks
            // where it must: each line takes as many of its characters as fit, and a
            // mark that takes no room stays with its letter.
            for (size_t at = i; at < end; ++at) {
                const int advance = Advance(font, chars[at]);
                if (!line.chars.empty() && advance > 0 && line.width + advance > width) {
                    lines.push_back(std::move(line));
                    line = Line();
                }
                line.chars.push_back(chars[at]);
                line.sources.push_back(sources[at]);
                line.width += advance;
            }
            line.chars.insert(line.chars.end(), chars + end, chars + blanksEnd);
            line.sources.insert(line.sources.end(), sources + end, sources + blanksEnd);
            line.width += Measure(font, chars + end, blanksEnd - end);
            i = blanksEnd;
            continue;
        }
        line.chars.insert(line.chars.end(), chars + i, chars + blanksEnd);
        line.sources.insert(line.sources.end(), sources + i, sources + blanksEnd);
        line.width += Measure(font, chars + i, blanksEnd - i);
        i = blanksEnd;
    }
    line.width = VisibleWidth(font, line.chars);
    lines.push_back(std::move(line));
}

void Ellipsize(Font &font, Line &line, int width, bool atWords)
{
    if (line.width <= width)
        return;
    const int dots = Measure(font, kEllipsis, 3);
    size_t keep = line.chars.size();
    if (atWords) {
        // Whole words first; a first word that does not fit is cut like END_ELLIPSIS.
        size_t candidate = keep;
        while (candidate > 0) {
            while (candidate > 0 && !IsBreakSpace(line.chars[candidate - 1]))
                --candidate;
            size_t trimmed = candidate;
            while (trimmed > 0 && IsBreakSpace(line.chars[trimmed - 1]))
                --trimmed;
            if (trimmed > 0 && Measure(font, line.chars.data(), trimmed) + dots <= width) {
                keep = trimmed;
                break;
            }
            candidate = trimmed;
        }
        if (candidate == 0)
            atWords = false;
    }
    if (!atWords) {
        int total = Measure(font, line.chars.data(), keep);
        while (keep > 0 && total + dots > width)
            total -= Advance(font, line.chars[--keep]);
    }
    line.chars.resize(keep);
    line.chars.insert(line.chars.end(), std::begin(kEllipsis), std::end(kEllipsis));
    line.sources.resize(keep);
    line.sources.insert(line.sources.end(), std::size(kEllipsis), kAdded);
    line.width = Measure(font, line.chars.data(), line.chars.size());
}

// `bidirectional`: the text holds right-to-left characters, so each paragraph's
// direction is found.
void Layout(Font &font, const std::vector<char32_t> &chars, const std::vector<uint32_t> &sources, uint32_t format,
            int width, bool bidirectional, std::vector<Line> &lines)
{
    if (format & DT_SINGLELINE) {
        // The line kept from the last text drawn keeps its room: a single line takes no block.
        lines.resize(1);
        Line &line = lines.front();
        line.chars.clear();
        line.sources.clear();
        for (size_t i = 0; i < chars.size(); ++i)
            if (chars[i] != U'\r' && chars[i] != U'\n') {
                line.chars.push_back(chars[i]);
                line.sources.push_back(sources[i]);
            }
        line.width = Measure(font, line.chars.data(), line.chars.size());
        line.rightToLeft = bidirectional && platform::text::RightToLeftParagraph(line.chars.data(), line.chars.size());
    } else {
        lines.clear();
        size_t start = 0;
        for (size_t i = 0; i <= chars.size(); ++i) {
            const bool end = i == chars.size();
            if (!end && chars[i] != U'\n' && chars[i] != U'\r')
                continue;
            const size_t first = lines.size();
            if (format & DT_WORDBREAK) {
                WrapParagraph(font, chars.data() + start, sources.data() + start, i - start, width, lines);
            } else {
                Line line;
                line.chars.assign(chars.begin() + std::ptrdiff_t(start), chars.begin() + std::ptrdiff_t(i));
                line.sources.assign(sources.begin() + std::ptrdiff_t(start), sources.begin() + std::ptrdiff_t(i));
                line.width = Measure(font, line.chars.data(), line.chars.size());
                lines.push_back(std::move(line));
            }
            if (bidirectional && platform::text::RightToLeftParagraph(chars.data() + start, i - start))
                for (size_t line = first; line < lines.size(); ++line)
                    lines[line].rightToLeft = true;
            if (!end && chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
                ++i;
            start = i + 1;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line &line : lines)
            Ellipsize(font, line, width, (format & DT_END_ELLIPSIS) == 0);
}

inline uint16_t Blend(uint16_t under, uint32_t r, uint32_t g, uint32_t b, uint32_t coverage)
{
    uint32_t ur = (under >> 11) & 0x1f, ug = (under >> 5) & 0x3f, ub = under & 0x1f;
    ur = (ur << 3) | (ur >> 2);
    ug = (ug << 2) | (ug >> 4);
    ub = (ub << 3) | (ub >> 2);
    const uint32_t inverse = 255 - coverage;
    const uint32_t nr = (r * coverage + ur * inverse + 127) / 255;
    const uint32_t ng = (g * coverage + ug * inverse + 127) / 255;
    const uint32_t nb = (b * coverage + ub * inverse + 127) / 255;
    return uint16_t(((nr >> 3) << 11) | ((ng >> 2) << 5) | (nb >> 3));
}

struct Painter {
    Dib &target;
    Rect clip;
    uint32_t r, g, b;

    void Coverage(int x, int y, uint8_t coverage)
    {
        if (coverage == 0 || x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
            return;
        uint16_t &pixel = target.Pixels()[size_t(y) * size_t(target.Stride()) + size_t(x)];
        pixel = Blend(pixel, r, g, b, coverage);
    }

    void Bar(int left, int top, int width, int height)
    {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                Coverage(x, y, 255);
    }
};

// The line in the order it is drawn, and where it starts. The alignment flags
// name edges for a left-to-right paragraph; a right-to-left one starts at the
// right where the box asks for its start (no flag: DT_LEFT is none), and keeps
// an explicit centre or right.
int Arrange(Font &font, Line &line, bool bidirectional, uint32_t format, const Rect &rect)
{
    if (bidirectional) {
        // Laid out in the order the text is read, drawn in the order it is
        // seen; the blanks a line ends with show nowhere, so they do not push a
        // right-to-left line's first word away from its edge.
        if (line.rightToLeft) {
            while (!line.chars.empty() && IsBreakSpace(line.chars.back())) {
                line.chars.pop_back();
                line.sources.pop_back();
            }
            line.width = Measure(font, line.chars.data(), line.chars.size());
        }
        platform::text::ToVisualOrder(line.chars, line.rightToLeft, &line.sources);
    }
    if (format & DT_CENTER)
        return rect.left + (rect.right - rect.left - line.width) / 2;
    if ((format & DT_RIGHT) || line.rightToLeft)
        return rect.right - line.width;
    return rect.left;
}

// The text's lines laid out in the box (one line for DT_SINGLELINE, wrapped for
// DT_WORDBREAK); false when nothing can be laid out.
bool LayOut(Font &font, std::u16string_view text, const Rect &rect, uint32_t format, std::vector<Line> &lines,
            bool &bidirectional)
{
    thread_local std::vector<char32_t> chars;
    thread_local std::vector<uint32_t> sources;
    Decode(text, (format & DT_NOPREFIX) == 0, chars, sources);
    bidirectional = platform::text::HasRightToLeft(chars.data(), chars.size());
    // Joined letters take other widths: shaped before they are measured.
    if (bidirectional)
        platform::text::ShapeArabic(chars);
    if (chars.size() != sources.size())
        return false;
    Layout(font, chars, sources, format, rect.right - rect.left, bidirectional, lines);
    return true;
}

} // namespace

int DrawText(Dib *target, Font *font, std::u16string_view text, Rect &rect, uint32_t format, COLORREF color)
{
    if (!font || (!target && !(format & DT_CALCRECT)))
        return 0;
    thread_local std::vector<Line> lines;
    bool bidirectional = false;
    if (!LayOut(*font, text, rect, format, lines, bidirectional))
        return 0;

    const int lineHeight = font->LineHeight();
    const int textHeight = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line &line : lines)
            widest = std::max(widest, line.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + textHeight;
        return textHeight;
    }

    int top = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            top = rect.bottom - lineHeight;
        else if (format & DT_VCENTER)
            top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    }

    Rect clip{0, 0, target->Width(), target->Height()};
    if (!(format & DT_NOCLIP)) {
        clip.left = std::max(clip.left, rect.left);
        clip.top = std::max(clip.top, rect.top);
        clip.right = std::min(clip.right, rect.right);
        clip.bottom = std::min(clip.bottom, rect.bottom);
    }
    Painter painter{*target, clip, color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff};
    const LogFont &style = font->GetLogFont();

    for (Line &line : lines) {
        const int x = Arrange(*font, line, bidirectional, format, rect);
        const int baseline = top + font->Ascent();
        if (top < clip.bottom && top + lineHeight > clip.top) {
            int pen = x;
            for (char32_t c : line.chars) {
                if (c == U'\r' || c == U'\n')
                    continue;
                const Font::Glyph &glyph = font->GetGlyph(c);
                const int gx = pen + glyph.left, gy = baseline - glyph.top;
                for (int row = 0; row < glyph.rows; ++row)
                    for (int column = 0; column < glyph.width; ++column)
                        painter.Coverage(gx + column, gy + row,
                                         glyph.coverage[size_t(row) * size_t(glyph.width) + size_t(column)]);
                pen += glyph.advance;
            }
            if (style.underline)
                painter.Bar(x, baseline + font->UnderlineOffset(), line.width, font->LineThickness());
            if (style.strikeOut)
                painter.Bar(x, baseline - font->Ascent() / 3, line.width, font->LineThickness());
        }
        top += lineHeight;
    }
    return textHeight;
}

bool CharacterPlace(Font *font, std::u16string_view text, const Rect &rect, uint32_t format, size_t index, int &left,
                    int &right)
{
    thread_local std::vector<Line> lines;
    bool bidirectional = false;
    if (!font || !LayOut(*font, text, rect, format, lines, bidirectional))
        return false;
    for (Line &line : lines) {
        int pen = Arrange(*font, line, bidirectional, format, rect);
        for (size_t i = 0; i < line.chars.size(); ++i) {
            const int advance = Advance(*font, line.chars[i]);
            if (line.sources[i] == index) {
                left = pen - rect.left;
                right = left + advance;
                return true;
            }
            pen += advance;
        }
    }
    return false;
}

} // namespace platform::gdi
