#pragma once
// A contact query's filter, rendered into the contact store's restriction text.
#include <memory>

#include "services/database/IWhereCondition.h"

namespace Trelin::services::contacts {

class PoomWhereCondition : public Trelin::database::IWhereCondition {
public:
    void SetCondition(const Bstrlib::BString &field, database::Operator op, bool value) override;
    void SetCondition(const Bstrlib::BString &field, database::Operator op, int value) override;
    void SetCondition(const Bstrlib::BString &field, database::Operator op, const boost::gregorian::date &value) override;
    void SetCondition(const Bstrlib::BString &field, database::Operator op, const Bstrlib::BString &value) override;
    // Only another contact condition can be joined; any other kind is refused
    // with std::invalid_argument and changes nothing.
    void Join(database::BooleanOperator op, const std::shared_ptr<IWhereCondition> &other) override;
    ~PoomWhereCondition() override = default;
    virtual Bstrlib::BString GetConditionString() const { return m_text; }
    // False when a comparison named no field of the contact store or held a text
    // value with a double quote: its rendered text could say more than was
    // asked, so the store refuses it.
    bool IsWellFormed() const { return m_wellFormed; }

    static const char16_t *OperatorText(int op);
    static void *s_pvSwigType;

private:
    void Check(const Bstrlib::BString &field, const Bstrlib::BString *value = nullptr);

    Bstrlib::BString m_text;
    bool m_wellFormed = true;
};

} // namespace Trelin::services::contacts
