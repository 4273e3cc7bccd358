#pragma once
// A mail query's filter: one comparison with conditions joined by And and Or,
// evaluated strictly left to right without precedence. On a table row it may
// answer undecided; on a loaded message it always decides.
#include <memory>
#include <utility>
#include <vector>

#include "services/database/IWhereCondition.h"
#include "services/messaging/MailComparer.h"

namespace Trelin::database {

class MailWhereCondition : public IWhereCondition {
public:
    MailWhereCondition() = default;
    MailWhereCondition(const MailWhereCondition &) = delete;
    MailWhereCondition &operator=(const MailWhereCondition &) = delete;

    void SetCondition(const Bstrlib::BString &field, Operator op, bool value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, int value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, const boost::gregorian::date &value) override;
    void SetCondition(const Bstrlib::BString &field, Operator op, const Bstrlib::BString &value) override;
    // A comparison of the system's own (a number matched as a number).
    void SetComparer(std::shared_ptr<MailComparerBase> comparer) { m_comparer = std::move(comparer); }
    // A condition that is not a mail condition is refused.
    void Join(BooleanOperator op, const std::shared_ptr<IWhereCondition> &other) override;

    MatchResult IsMatch(MailMessage &message) const;
    MatchResult IsMatch(const MailRow &row, bool inReceiveFolder) const;
    std::shared_ptr<MailWhereCondition> Clone() const;

    bool GetIncludeSentItems() const noexcept { return m_includeSentItems; }
    void SetIncludeSentItems(bool include) noexcept { m_includeSentItems = include; }

    static void *s_pvSwigType;

private:
    template <class Evaluator>
    MatchResult Evaluate(Evaluator &&evaluate, int line) const;

    std::vector<std::pair<BooleanOperator, std::shared_ptr<MailWhereCondition>>> m_joins;
    std::shared_ptr<MailComparerBase> m_comparer;
    bool m_includeSentItems = false;
};

} // namespace Trelin::database
