#include "platform/pim/Restriction.h"

#include "platform/pim/ContactSchema.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

namespace platform::pim {

namespace {

class Parser {
public:
    Parser(std::u16string_view text, SqlCondition &out) : m_text(text), m_out(out) {}

    bool Run(std::string &error)
    {
        if (!Or(0)) {
            error = m_error;
            return false;
        }
        SkipSpace();
        if (m_pos != m_text.size()) {
            error = Fail("unexpected text after the condition");
            return false;
        }
        return true;
    }

private:
    std::string Fail(const char *what)
    {
        if (m_error.empty())
            m_error = std::string(what) + " at position " + std::to_string(m_pos);
        return m_error;
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' || m_text[m_pos] == u'\r' ||
                                         m_text[m_pos] == u'\n'))
            ++m_pos;
    }

    static char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

    // A keyword followed by something that cannot continue a word.
    bool Keyword(const char *word)
    {
        SkipSpace();
        size_t n = 0;
        while (word[n]) {
            if (m_pos + n >= m_text.size() || Upper(m_text[m_pos + n]) != char16_t(word[n]))
                return false;
            ++n;
        }
        if (m_pos + n < m_text.size()) {
            const char16_t next = m_text[m_pos + n];
            if ((next >= u'A' && next <= u'Z') || (next >= u'a' && next <= u'z') || (next >= u'0' && next <= u'9'))
                return false;
        }
        m_pos += n;
        return true;
    }

    bool Or(int depth)
    {
        if (depth > kMaxRestrictionDepth) {
            Fail("conditions nested too deeply");
            return false;
        }
        const size_t start = m_out.sql.size();
        if (!And(depth))
            return false;
        bool any = false;
        while (Keyword("OR")) {
            if (!any) {
                m_out.sql.insert(start, "(");
                any = true;
            }
            m_out.sql += " OR ";
            if (!And(depth))
                return false;
        }
        if (any)
            m_out.sql += ")";
        return true;
    }

    bool And(int depth)
    {
        const size_t start = m_out.sql.size();
        if (!Primary(depth))
            return false;
        bool any = false;
        while (Keyword("AND")) {
            if (!any) {
                m_out.sql.insert(start, "(");
                any = true;
            }
            m_out.sql += " AND ";
            if (!Primary(depth))
                return false;
        }
        if (any)
            m_out.sql += ")";
        return true;
    }

    bool Primary(int depth)
    {
        SkipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == u'(') {
            ++m_pos;
            m_out.sql += "(";
            if (!Or(depth + 1))
                return false;
            SkipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != u')') {
                Fail("missing closing bracket");
                return false;
            }
            ++m_pos;
            m_out.sql += ")";
            return true;
        }
        return Comparison();
    }

    bool Comparison()
    {
        SkipSpace();
        if (m_pos >= m_text.size() || m_text[m_pos] != u'[') {
            Fail("expected a bracketed field name");
            return false;
        }
        const size_t close = m_text.find(u']', m_pos + 1);
        if (close == std::u16string_view::npos) {
            Fail("unterminated field name");
            return false;
        }
        const int field = FieldIndex(m_text.substr(m_pos + 1, close - m_pos - 1));
        if (field < 0) {
            Fail("unknown field");
            return false;
        }
        m_pos = close + 1;
        SkipSpace();
        const char *op = nullptr;
        auto at = [&](const char16_t *s) {
            const std::u16string_view v(s);
            if (m_text.substr(m_pos, v.size()) != v)
                return false;
            m_pos += v.size();
            return true;
        };
        if (at(u"<>"))
            op = "<>";
        else if (at(u"<="))
            op = "<=";
        else if (at(u">="))
            op = ">=";
        else if (at(u"="))
            op = "=";
        else if (at(u"<"))
            op = "<";
        else if (at(u">"))
            op = ">";
        if (!op) {
            Fail("expected a comparison operator");
            return false;
        }
        if (field == kObjectIdField)
            m_out.sql += "rowid";
        else {
            m_out.sql += '"';
            m_out.sql += FieldColumn(field);
            m_out.sql += '"';
        }
        m_out.sql += ' ';
        m_out.sql += op;
        m_out.sql += " ?";
        return Value();
    }

    bool Value()
    {
        SkipSpace();
        if (m_pos >= m_text.size()) {
            Fail("missing value");
            return false;
        }
        if (m_text[m_pos] == u'"') {
            const size_t end = m_text.find(u'"', m_pos + 1);
            if (end == std::u16string_view::npos) {
                Fail("unterminated text");
                return false;
            }
            m_out.parameters.emplace_back(std::u16string(m_text.substr(m_pos + 1, end - m_pos - 1)));
            m_pos = end + 1;
            return true;
        }
        if (Keyword("TRUE")) {
            m_out.parameters.emplace_back(std::int64_t(1));
            return true;
        }
        if (Keyword("FALSE")) {
            m_out.parameters.emplace_back(std::int64_t(0));
            return true;
        }
        bool negative = false;
        if (m_text[m_pos] == u'-') {
            negative = true;
            ++m_pos;
        }
        std::int64_t parts[3] = {0, 0, 0};
        int count = 0;
        for (;;) {
            const size_t begin = m_pos;
            std::int64_t v = 0;
            while (m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
                v = v * 10 + (m_text[m_pos] - u'0');
                if (v > 0xFFFFFFFFLL) {
                    Fail("number out of range");
                    return false;
                }
                ++m_pos;
            }
            if (m_pos == begin) {
                Fail("expected a value");
                return false;
            }
            parts[count++] = v;
            if (count < 3 && m_pos < m_text.size() && m_text[m_pos] == u'/')
                ++m_pos;
            else
                break;
        }
        if (count == 1) {
            m_out.parameters.emplace_back(negative ? -parts[0] : parts[0]);
            return true;
        }
        if (count != 3 || negative) {
            Fail("a date is month/day/year");
            return false;
        }
        try {
            const boost::gregorian::date d(static_cast<unsigned short>(parts[2]), static_cast<unsigned short>(parts[0]),
                                           static_cast<unsigned short>(parts[1]));
            const boost::gregorian::date epoch(1601, 1, 1);
            m_out.parameters.emplace_back(std::int64_t((d - epoch).days()) * 864000000000LL);
        } catch (const std::exception &) {
            Fail("not a calendar date");
            return false;
        }
        return true;
    }

    std::u16string_view m_text;
    SqlCondition &m_out;
    size_t m_pos = 0;
    std::string m_error;
};

} // namespace

bool ParseRestriction(std::u16string_view text, SqlCondition &out, std::string &error)
{
    out = SqlCondition();
    if (text.size() > kMaxRestrictionLength) {
        error = "restriction text too long";
        return false;
    }
    Parser parser(text, out);
    if (!parser.Run(error)) {
        out = SqlCondition();
        return false;
    }
    return true;
}

bool ParseSort(std::u16string_view text, bool descending, std::string &orderBy, std::string &error)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == u'[' && text.back() == u']')
        text = text.substr(1, text.size() - 2);
    const int field = FieldIndex(text);
    if (field < 0 || field == 7) {
        error = "unknown sort field";
        return false;
    }
    auto column = [](const char16_t *name) {
        return std::string("\"") + FieldColumn(FieldIndex(name)) + "\"";
    };
    if (field == kObjectIdField)
        orderBy = "rowid";
    else if (field == FieldIndex(u"FileAs")) {
        // A contact written without a filed-as name is filed under its last
        // name, else its first, else its company, as the phone shows such a one.
        // A name that begins with no letter A to Z (a sign, a digit, another
        // script) comes after Z, where People lists it under "#".
        const std::string name = "COALESCE(NULLIF(" + column(u"FileAs") + ", ''), NULLIF(" + column(u"LastName") +
                                 ", ''), NULLIF(" + column(u"FirstName") + ", ''), " + column(u"CompanyName") + ", '')";
        orderBy =
            "(" + name + " NOT GLOB '[A-Za-z]*')" + (descending ? " DESC, " : " ASC, ") + name + " COLLATE NOCASE";
    } else
        orderBy = std::string("\"") + FieldColumn(field) + "\" COLLATE NOCASE";
    orderBy += descending ? " DESC" : " ASC";
    orderBy += ", rowid";
    return true;
}

} // namespace platform::pim
