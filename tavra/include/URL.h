#pragma once
// The system's location type: a file path, a relative path, an HTTP address or
// a location in one of the shell's own schemes, with query parameters. The text
// is parsed on first use, so a URL is cheap to build and copy.
#include "foundation/BString.h"
#include "tavra/include/TavraExport.h"

#include <map>

namespace lodrin {

enum class URLType : int { Empty = 0, Relative = 1, File = 2, Http = 3, Https = 4, Custom = 5 };

// The parts ToString leaves out.
enum class URLParts : int { None = 0, ProtocolPrefix = 1, Parameters = 2, All = 3 };

constexpr URLParts operator|(URLParts a, URLParts b) noexcept
{
    return static_cast<URLParts>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr bool Contains(URLParts set, URLParts part) noexcept
{
    return (static_cast<int>(set) & static_cast<int>(part)) != 0;
}

// GetRelationship also answers 1 (kSameLocation): both name the same place.
enum class URLRelationships : int { RedheadedStepChild = 0, Peer = 2, Ancestor = 3, Descendant = 4 };

constexpr URLRelationships kSameLocation = static_cast<URLRelationships>(1);

// Names sort in code-unit order; values are kept as written (no unescaping).
class TAVRA_API URLParameters {
public:
    using Map = std::map<Bstrlib::BString, Bstrlib::BString>;

    // Empty when absent.
    Bstrlib::BString GetParameter(const Bstrlib::BString &name) const;
    bool HasParameter(const Bstrlib::BString &name) const { return m_values.count(name) != 0; }
    // Replaces an existing value.
    void AddParameter(const Bstrlib::BString &name, const Bstrlib::BString &value);
    // Only the names not present yet.
    void AppendParameters(const URLParameters &other);
    void Clear() { m_values.clear(); }
    // "?a=1&b=2", or empty when there are none.
    Bstrlib::BString ToString() const;

    bool IsEmpty() const noexcept { return m_values.empty(); }
    const Map &GetMap() const noexcept { return m_values; }

private:
    Map m_values;
};

class TAVRA_API URL {
public:
    URL();
    // The type is found from the text when it is parsed.
    URL(const Bstrlib::BString &text);
    // The given type is kept: the text is split accordingly.
    URL(const Bstrlib::BString &text, URLType type);
    URL(const URL &) = default;
    URL &operator=(const URL &) = default;
    virtual ~URL();

    // The path: no scheme, no parameters.
    virtual Bstrlib::BString GetPath() const;
    // Replaces the path.
    virtual void SetText(const Bstrlib::BString &text);
    // What stands between the scheme and the parameters.
    virtual Bstrlib::BString GetText() const;
    // Empty also empties the path and the parameters.
    virtual void SetType(URLType type);
    // type Empty: find the type from the text.
    virtual void Parse(const Bstrlib::BString &text, URLType type);
    virtual void EnsureParsed() const;
    virtual bool NeedsParse() const;

    URLType GetType() const;
    Bstrlib::BString ToString(URLParts omit = URLParts::None) const;
    // "scheme://" of a Custom location.
    Bstrlib::BString GetCustomProtocolName() const;
    const URLParameters &GetParameters() const;
    URLParameters &GetParameters();
    Bstrlib::BString GetParameter(const Bstrlib::BString &name) const;
    void AddParameter(const Bstrlib::BString &name, const Bstrlib::BString &value);

    // Takes the first directory off the path and returns it; a file name alone is
    // never popped (the result is empty then).
    Bstrlib::BString PopRootDirectory();
    void PushRootDirectory(const Bstrlib::BString &directory);
    // Joins with "\".
    void AppendToPath(const Bstrlib::BString &text);

    // relative resolved against absolute's folder; absolute's parameters win.
    // Throws std::runtime_error when either is of the wrong kind.
    static URL MakeAbsolute(URL absolute, URL relative);
    // The location of to, seen from from. Throws std::runtime_error when there is none.
    static URL MakeRelative(URL from, URL to);
    // Where b lies as seen from a.
    static URLRelationships GetRelationship(URL a, URL b);
    // The running program's own file. Throws std::runtime_error when the platform
    // cannot tell.
    static URL GetCurrentModuleUrl();

protected:
    // Parsing is a cache of the text, so it runs from const queries too.
    mutable bool m_parsed = false;
    mutable URLParameters m_parameters;
    mutable Bstrlib::BString m_customProtocol;
    mutable URLType m_type = URLType::Empty;
    mutable Bstrlib::BString m_text;

private:
    // File name of the path (after its last separator), whole path when it has none.
    Bstrlib::BString FileName() const;
    bool HasRootDirectory() const;
};

} // namespace lodrin
