/*
 * Splits a location into type, path text and query parameters, and does path arithmetic on the
 * result. The constructors only store the text; the first access goes through EnsureParsed, which
 * runs Parse once, and from then on m_text holds the path alone. PopRootDirectory is the base of
 * the comparisons: MakeRelative and GetRelationship take their URLs by value and pop both, one
 * directory at a time, until the two differ or one runs out. Separators of both kinds are
 * accepted.
 */
#include "tavra/include/URL.h"

#include "platform/fs/CePath.h"

#include <stdexcept>
#include <string_view>

namespace lodrin {

using Bstrlib::BString;

namespace {

constexpr std::u16string_view kSeparators = u"\\/";

bool IsSeparator(char16_t unit) noexcept
{
    return unit == u'\\' || unit == u'/';
}

BString Slice(std::u16string_view text, std::size_t start, std::size_t count = std::u16string_view::npos)
{
    return BString(text.substr(start, count));
}

} // namespace

BString URLParameters::GetParameter(const BString &name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? BString() : found->second;
}

void URLParameters::AddParameter(const BString &name, const BString &value)
{
    // A name already present gets the new value, whereas AppendParameters keeps the old one.
    m_values[name] = value;
}

void URLParameters::AppendParameters(const URLParameters &other)
{
    // emplace leaves an existing name alone, so on a clash this object's value wins over the
    // other's.
    for (const auto &[name, value] : other.m_values)
        m_values.emplace(name, value);
}

BString URLParameters::ToString() const
{
    BString result;
    for (const auto &[name, value] : m_values) {
        // The empty result marks the first pair, giving "?a=1&b=2"; without parameters the string
        // stays empty.
        result += result.length() == 0 ? u'?' : u'&';
        result += name;
        result += u'=';
        result += value;
    }
    return result;
}

URL::URL() = default;

URL::URL(const BString &text) : m_text(text) {}

URL::URL(const BString &text, URLType type) : m_type(type), m_text(text) {}

URL::~URL() = default;

BString URL::GetPath() const
{
    EnsureParsed();
    return m_text;
}

void URL::SetText(const BString &text)
{
    // Parse what is stored first, or the new path would later be taken for a whole location.
    EnsureParsed();
    m_text = text;
    m_parsed = true;
}

BString URL::GetText() const
{
    EnsureParsed();
    return m_text;
}

void URL::SetType(URLType type)
{
    // Unparsed text must be split before the type changes, or a later parse would run under the
    // new type and could replace it.
    EnsureParsed();
    m_parsed = true;
    m_type = type;
    if (type == URLType::Empty) {
        m_text = BString();
        m_parameters.Clear();
    }
}

void URL::Parse(const BString &text, URLType type)
{
    // Set before SetType is called below, whose own EnsureParsed could otherwise come back here
    // while older text is still unparsed.
    m_parsed = true;
    if (text.length() == 0) {
        SetType(URLType::Empty);
        return;
    }
    // text may be m_text itself.
    const BString source = text;
    const std::u16string_view whole = source.view();
    m_customProtocol = BString();
    m_parameters.Clear();

    std::u16string_view rest = whole;
    // Empty asks for detection from the text. With a known type a scheme prefix is merely cut off,
    // and Relative text is not searched for one at all; the query is split off in every case.
    if (type == URLType::Empty) {
        static constexpr struct {
            std::u16string_view marker;
            URLType type;
        } kSchemes[] = {{u"file://", URLType::File}, {u"http://", URLType::Http}, {u"https://", URLType::Https}};
        bool found = false;
        for (const auto &scheme : kSchemes) {
            const std::size_t at = whole.find(scheme.marker);
            if (at != std::u16string_view::npos) {
                type = scheme.type;
                rest = whole.substr(at + scheme.marker.size());
                found = true;
                break;
            }
        }
        if (!found) {
            const std::size_t at = whole.find(u"://");
            // The text is not empty here, so front is valid. A leading separator decides for File
            // before a custom scheme is considered, and it stays in the path.
            if (IsSeparator(whole.front())) {
                type = URLType::File;
            } else if (at != std::u16string_view::npos) {
                type = URLType::Custom;
                rest = whole.substr(at + 3);
                m_customProtocol = Slice(whole, 0, at + 3);
            } else {
                type = URLType::Relative;
            }
        }
    } else if (type != URLType::Relative) {
        const std::size_t at = whole.find(u"://");
        if (at != std::u16string_view::npos) {
            rest = whole.substr(at + 3);
            if (type == URLType::Custom)
                m_customProtocol = Slice(whole, 0, at + 3);
        }
    }
    m_type = type;

    const std::size_t query = rest.find(u'?');
    m_text = BString(rest.substr(0, query));
    if (query == std::u16string_view::npos)
        return;
    std::u16string_view pieces = rest.substr(query + 1);
    while (true) {
        const std::size_t end = pieces.find(u'&');
        const std::u16string_view piece = pieces.substr(0, end);
        // Only the first equals sign splits, so "a=b=c" gives a the value "b=c"; a piece without
        // one is dropped.
        const std::size_t equals = piece.find(u'=');
        if (equals != std::u16string_view::npos)
            m_parameters.AddParameter(BString(piece.substr(0, equals)), BString(piece.substr(equals + 1)));
        if (end == std::u16string_view::npos)
            break;
        pieces.remove_prefix(end + 1);
    }
}

void URL::EnsureParsed() const
{
    if (NeedsParse()) {
        // Raised before the call so that accessors reached from within Parse do not start it
        // again.
        m_parsed = true;
        // Every member Parse writes is mutable.
        const_cast<URL *>(this)->Parse(m_text, m_type);
    }
}

bool URL::NeedsParse() const
{
    // Empty text has nothing to split, so the type given to the constructor stands.
    return !m_parsed && m_text.length() != 0;
}

URLType URL::GetType() const
{
    EnsureParsed();
    return m_type;
}

BString URL::ToString(URLParts omit) const
{
    EnsureParsed();
    BString result;
    if (!Contains(omit, URLParts::ProtocolPrefix)) {
        if (m_type == URLType::Http)
            result += u"http://";
        else if (m_type == URLType::Custom)
            result += m_customProtocol;
    }
    result += GetText();
    if (!Contains(omit, URLParts::Parameters))
        result += m_parameters.ToString();
    return result;
}

BString URL::GetCustomProtocolName() const
{
    EnsureParsed();
    return m_customProtocol;
}

const URLParameters &URL::GetParameters() const
{
    EnsureParsed();
    return m_parameters;
}

URLParameters &URL::GetParameters()
{
    EnsureParsed();
    return m_parameters;
}

BString URL::GetParameter(const BString &name) const
{
    EnsureParsed();
    return m_parameters.GetParameter(name);
}

void URL::AddParameter(const BString &name, const BString &value)
{
    EnsureParsed();
    m_parameters.AddParameter(name, value);
}

// Takes the first directory off the path and returns it, or returns an empty string when none is
// left. "a\b\c.txt" yields "a", then "b", then nothing, with "c.txt" remaining.
BString URL::PopRootDirectory()
{
    EnsureParsed();
    std::u16string_view path = m_text.view();
    while (!path.empty() && path.front() == u'\\')
        path.remove_prefix(1);
    while (!path.empty() && path.front() == u'/')
        path.remove_prefix(1);

    const std::size_t separator = path.find_first_of(kSeparators);
    if (separator != std::u16string_view::npos) {
        // path is a view into m_text, so both parts are copied out before m_text is assigned.
        const BString popped(path.substr(0, separator));
        const BString remainder(path.substr(separator + 1));
        m_text = remainder;
        SetType(URLType::Relative);
        return popped;
    }
    // A last part without a dot counts as a directory: it is popped and the URL becomes Empty. One
    // with a dot counts as a file name and stays.
    if (path.find(u'.') == std::u16string_view::npos) {
        const BString popped(path);
        SetType(URLType::Empty);
        return popped;
    }
    return BString();
}

void URL::PushRootDirectory(const BString &directory)
{
    EnsureParsed();
    if (directory.length() == 0)
        return;
    BString prefix = directory;
    if (!IsSeparator(prefix.view().back()))
        prefix += u'/';
    BString path = m_text;
    // A leading separator stays in front: pushing "a" turns "/b" into "/a/b", and "b" into "a/b".
    path.insert(path.length() != 0 && IsSeparator(path.view().front()) ? 1 : 0, prefix);
    m_text = path;
}

void URL::AppendToPath(const BString &text)
{
    EnsureParsed();
    std::u16string_view path = m_text.view();
    // Trailing separators go first so that exactly one joins the parts: "a/b/" and "c" give
    // "a/b\c". An empty path gets no separator, so the text stands alone.
    while (!path.empty() && IsSeparator(path.back()))
        path.remove_suffix(1);
    BString result(path);
    if (result.length() != 0)
        result += u'\\';
    result += text;
    m_text = result;
}

BString URL::FileName() const
{
    EnsureParsed();
    const std::u16string_view path = m_text.view();
    const std::size_t last = path.find_last_of(kSeparators);
    return last == std::u16string_view::npos ? m_text : Slice(path, last + 1);
}

bool URL::HasRootDirectory() const
{
    // Popping changes the URL, so the question is put to a copy.
    URL copy(*this);
    return copy.PopRootDirectory().length() != 0;
}

URL URL::MakeAbsolute(URL absolute, URL relative)
{
    if (relative.GetType() != URLType::Relative)
        throw std::runtime_error("URL::MakeAbsolute was passed an absolute URL as the 'relative' parameter.");
    if (absolute.GetType() == URLType::Relative)
        throw std::runtime_error("URL::MakeAbsolute was passed a relative URL as the 'absolute' parameter.");

    URL result(absolute);
    result.EnsureParsed();
    const std::u16string_view path = result.m_text.view();
    const std::size_t last = path.find_last_of(kSeparators);
    // The last part of the base is dropped as its file name: "/app/main.tvx" with "img/a.png"
    // gives "/app\img/a.png".
    result.m_text = last == std::u16string_view::npos ? BString() : Slice(path, 0, last);
    // Parameters are left out of the text and merged separately below, where the base's value wins
    // for a shared name.
    result.AppendToPath(relative.ToString(URLParts::Parameters));
    result.m_parameters.AppendParameters(relative.GetParameters());
    return result;
}

// From "/a/b/x.tvx" to "/a/c/y.png" the loop drops the shared "a" and stops at "b" against "c";
// one step up, then "c" and the remaining "y.png", make "..\c\y.png".
URL URL::MakeRelative(URL from, URL to)
{
    BString fromRoot;
    BString toRoot;
    do {
        fromRoot = from.PopRootDirectory();
        toRoot = to.PopRootDirectory();
    } while (fromRoot.length() != 0 && toRoot.length() != 0 && fromRoot == toRoot);

    // Up out of every directory left of from, then down into what is left of to.
    BString text;
    // fromRoot is already popped, so it needs its own step up before the loop counts the
    // directories still left.
    if (fromRoot.length() != 0) {
        text += u"..\\";
        while (from.PopRootDirectory().length() != 0)
            text += u"..\\";
    }
    if (toRoot.length() != 0) {
        text += toRoot;
        text += u'\\';
    }
    text += to.GetPath();
    while (text.length() != 0 && IsSeparator(text.view().back()))
        text.trunc(text.length() - 1);

    URL result(text);
    if (result.GetType() == URLType::Empty)
        throw std::runtime_error("URL::MakeRelative was passed two urls that could not be made relative");
    result.m_parameters = to.GetParameters();
    return result;
}

// The answer places b as seen from a: for "/a" and "/a/b" it is Descendant, and Ancestor the other
// way round.
URLRelationships URL::GetRelationship(URL a, URL b)
{
    BString ra;
    BString rb;
    do {
        ra = a.PopRootDirectory();
        rb = b.PopRootDirectory();
    } while (ra.length() != 0 && rb.length() != 0 && ra == rb);

    const bool aEmpty = ra.length() == 0;
    const bool bEmpty = rb.length() == 0;
    if (aEmpty && bEmpty) {
        if (a.GetType() == b.GetType())
            return a.FileName() == b.FileName() ? kSameLocation : URLRelationships::Peer;
        // Both ran out together, but one still holds a file name; the one that is Empty is the
        // directory containing it.
        return a.GetType() == URLType::Empty ? URLRelationships::Descendant : URLRelationships::Ancestor;
    }
    if (aEmpty)
        return URLRelationships::Descendant;
    if (bEmpty)
        return URLRelationships::Ancestor;
    // Both differing directories were the last of their paths, as with "/p/q" and "/p/r", so they
    // share a parent.
    if (!a.HasRootDirectory() && !b.HasRootDirectory())
        return URLRelationships::Peer;
    return URLRelationships::RedheadedStepChild;
}

URL URL::GetCurrentModuleUrl()
{
    static URL s_module;
    // Filled on the first successful call and kept; after a failure the URL is still Empty, so the
    // next call tries again.
    if (s_module.GetType() == URLType::Empty) {
        const std::u16string path = platform::fs::ModulePath();
        if (path.empty())
            throw std::runtime_error("URL::GetCurrentModuleUrl failed on GetModuleFileName");
        s_module = URL(BString(path));
        s_module.EnsureParsed();
    }
    return s_module;
}

} // namespace lodrin
