/*
 * Renders comparisons and their combinations into one restriction text. Each SetCondition first
 * runs Check, which renews m_wellFormed, and then replaces the whole text; Join merges another
 * condition's text and flag into this one. The text is rendered even when Check fails, so whoever
 * uses it must also ask IsWellFormed.
 */
#include "services/contacts/PoomWhereCondition.h"
#include "services/contacts/PoomSortBy.h"

#include "services/contacts/ContactPropertyID.h"

#include <stdexcept>

namespace Trelin::services::contacts {

void *PoomWhereCondition::s_pvSwigType = nullptr;
void *PoomSortBy::s_pvSwigType = nullptr;

namespace {

// Never null, so that formatting an empty string gives an empty text.
const char16_t *Text(const Bstrlib::BString &s)
{
    const char16_t *p = s;
    return p ? p : u"";
}

} // namespace

const char16_t *PoomWhereCondition::OperatorText(int op)
{
    switch (op) {
    case database::DoesNotEqual: return u"<>";
    case database::LT: return u"<";
    case database::GT: return u">";
    case database::LTE: return u"<=";
    case database::GTE: return u">=";
    default: return u"=";  // Equals, Like and anything else
    }
}

void PoomWhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op, bool value)
{
    Check(field);
    // A bool becomes a bare word: field F with DoesNotEqual and true gives [F] <> TRUE.
    m_text.format(u"[%s] %s %s", Text(field), OperatorText(op),
                  value ? u"TRUE" : u"FALSE");
}

void PoomWhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op, int value)
{
    Check(field);
    m_text.format(u"[%s] %s %d", Text(field), OperatorText(op), value);
}

void PoomWhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op,
                                      const boost::gregorian::date &value)
{
    Check(field);
    // Month comes first and nothing is padded: 5 March 2010 gives 3/5/2010. The casts turn the
    // date library's own types into the int that %d expects.
    m_text.format(u"[%s] %s %d/%d/%d", Text(field), OperatorText(op),
                  int(value.month()), int(value.day()), int(value.year()));
}

void PoomWhereCondition::SetCondition(const Bstrlib::BString &field, database::Operator op,
                                      const Bstrlib::BString &value)
{
    // The value goes between double quotes without escaping, so Check must look at it as well as
    // at the field.
    Check(field, &value);
    m_text.format(u"[%s] %s \"%s\"", Text(field), OperatorText(op),
                  Text(value));
}

void PoomWhereCondition::Check(const Bstrlib::BString &field, const Bstrlib::BString *value)
{
    // Assigned, not combined with the old flag: a new comparison replaces the text, so an earlier
    // failure no longer counts.
    m_wellFormed = ContactPropertyFromName(field.view()) != NumProperties &&
                   (!value || value->view().find(u'"') == std::u16string_view::npos);
}

void PoomWhereCondition::Join(database::BooleanOperator op, const std::shared_ptr<IWhereCondition> &other)
{
    if (!other)
        return;
    auto *contact = dynamic_cast<PoomWhereCondition *>(other.get());
    if (!contact)
        throw std::invalid_argument("Trelin::services::contacts::PoomWhereCondition::Join: not a contact condition");
    // One malformed part makes the whole condition malformed, whichever side it came from.
    m_wellFormed = m_wellFormed && contact->m_wellFormed;
    // Copies, since format writes to m_text while its arguments are being read; this also covers a
    // condition joined to itself. The parentheses keep the grouping: A OR B, then joined by And
    // with C, gives ((A OR B) AND C).
    const Bstrlib::BString mine = m_text;
    const Bstrlib::BString theirs = contact->m_text;
    m_text.format(op == database::Or ? u"(%s OR %s)" : u"(%s AND %s)", Text(mine),
                  Text(theirs));
}

} // namespace Trelin::services::contacts
