#pragma once
// A movie's XML form as tests spell it by hand: a value escaped for an attribute
// (a line break as a character reference, so a script's lines stay lines) and a
// <Property> element.
#include <string>

namespace testsupport {

inline std::u16string XmlEscaped(const std::u16string &text)
{
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\n': out += u"&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

inline std::u16string XmlProperty(const std::u16string &name, const std::u16string &value)
{
    return u"<Property Name=\"" + name + u"\" Value=\"" + XmlEscaped(value) + u"\"/>";
}

} // namespace testsupport
