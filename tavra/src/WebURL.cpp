/*
 * Splits the location part of a URL further into user name, password, server and port. Parse lets
 * URL::Parse remove the scheme and query first, then cuts what is left at the first separator,
 * after which m_text holds the path without its leading separator. GetText joins the pieces again.
 */
#include "tavra/include/WebURL.h"

#include <limits>
#include <string_view>

namespace lodrin {

using Bstrlib::BString;

namespace {

// Only plain decimal digits that fit an int.
bool ReadPort(std::u16string_view text, int &port)
{
    if (text.empty())
        return false;
    long long value = 0;
    for (char16_t unit : text) {
        if (unit < u'0' || unit > u'9')
            return false;
        value = value * 10 + (unit - u'0');
        // Checked after each digit, so value cannot overflow however long the text is; 2147483648
        // is refused. port is written only on success.
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    port = static_cast<int>(value);
    return true;
}

} // namespace

WebURL::WebURL() = default;

WebURL::WebURL(const BString &text) : URL(text) {}

WebURL::~WebURL() = default;

BString WebURL::GetPath() const
{
    EnsureParsed();
    BString result(u"/");
    result += m_text;
    result += m_parameters.ToString();
    return result;
}

BString WebURL::GetText() const
{
    EnsureParsed();
    BString result;
    // Either one brings in both marks, so a user name alone gives "u:@host".
    if (m_username.length() != 0 || m_password.length() != 0) {
        result += m_username;
        result += u':';
        result += m_password;
        result += u'@';
    }
    result += m_server;
    // Port 0 means that none was given.
    if (m_port != 0) {
        BString port;
        port.format(u"%d", m_port);
        result += u':';
        result += port;
    }
    if (m_text.length() != 0) {
        result += u'/';
        result += m_text;
    }
    return result;
}

void WebURL::SetType(URLType type)
{
    // Parsing must come first, or a later parse would fill the cleared fields again.
    EnsureParsed();
    if (type == URLType::Relative)
        m_server = BString();
    if (type == URLType::Empty) {
        m_port = 0;
        m_server = BString();
        m_username = BString();
        m_password = BString();
        m_customProtocol = BString();
    }
    URL::SetType(type);
}

void WebURL::Parse(const BString &text, URLType type)
{
    URL::Parse(text, type);
    if (m_type == URLType::Empty)
        return;

    // A copy, because m_text is reassigned while authority still views the old text.
    const BString location = m_text;
    const std::u16string_view whole = location.view();
    const std::size_t slash = whole.find_first_of(u"\\/");
    // For "u:p@host:8080/a/b" this is "u:p@host:8080", and m_text becomes "a/b".
    std::u16string_view authority = whole.substr(0, slash);
    m_text = slash == std::u16string_view::npos ? BString() : BString(whole.substr(slash + 1));

    m_username = BString();
    m_password = BString();
    const std::size_t at = authority.find(u'@');
    if (at != std::u16string_view::npos) {
        const std::u16string_view credentials = authority.substr(0, at);
        const std::size_t colon = credentials.find(u':');
        m_username = BString(credentials.substr(0, colon));
        if (colon != std::u16string_view::npos)
            m_password = BString(credentials.substr(colon + 1));
        // Credentials go before the search for the port, or their colon would be taken for the
        // port's.
        authority.remove_prefix(at + 1);
    }
    const std::size_t colon = authority.find(u':');
    m_server = BString(authority.substr(0, colon));
    if (colon != std::u16string_view::npos)
        ReadPort(authority.substr(colon + 1), m_port);
}

BString WebURL::GetServer() const
{
    EnsureParsed();
    return m_server;
}

BString WebURL::GetUsername() const
{
    EnsureParsed();
    return m_username;
}

BString WebURL::GetPassword() const
{
    EnsureParsed();
    return m_password;
}

int WebURL::GetPort() const
{
    EnsureParsed();
    return m_port;
}

} // namespace lodrin
