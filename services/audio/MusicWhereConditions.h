#pragma once
// The values a music query compares with, read by position: texts, or an integer
// (the first condition of a tree query names its top-level view).
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/BString.h"
#include "foundation/RefCounted.h"

namespace Trelin::database {

class MusicWhereConditions : public RefCounted {
public:
    struct Condition {
        bool isInteger = false;
        std::int32_t integer = 0;
        Bstrlib::BString text{u""};
    };

    void AddCondition(const Bstrlib::BString &text)
    {
        auto condition = std::make_shared<Condition>();
        condition->text = text;
        m_conditions.push_back(std::move(condition));
    }
    void AddIntCondition(std::int32_t value)
    {
        auto condition = std::make_shared<Condition>();
        condition->isInteger = true;
        condition->integer = value;
        m_conditions.push_back(std::move(condition));
    }

    std::size_t size() const { return m_conditions.size(); }
    // A text condition's text; an integer condition's reads as empty.
    Bstrlib::BString text(std::size_t k) const
    {
        return k < size() && !m_conditions[k]->isInteger ? m_conditions[k]->text : Bstrlib::BString(u"");
    }
    // An integer condition's value; a text condition's reads as its leading number.
    std::int32_t integer(std::size_t k) const;

private:
    std::vector<std::shared_ptr<Condition>> m_conditions;
};

} // namespace Trelin::database
