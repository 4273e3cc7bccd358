/*
 * Lends prepared statements by their SQL text, reusing a kept one when it is free.
 */
#include "platform/cedb/CeStatements.h"

namespace platform::cedb {

// Writes to the Kept entry, so every loan must end before Clear runs or the CeStatements is
// destroyed.
CeStatements::Loan::~Loan()
{
    m_statement->Reset();
    if (m_kept)
        m_kept->lent = false;
}

CeStatements::Loan CeStatements::Lend(std::string_view sql)
{
    const auto found = m_kept.find(sql);
    if (found != m_kept.end() && !found->second->lent)
        return Loan(*found->second);
    auto statement = std::make_unique<sql::PreparedStatement>(m_db, sql);
    if (found != m_kept.end() || !*statement || m_kept.size() >= kMaxKept)
        return Loan(std::move(statement));
    auto kept = std::make_unique<Kept>(Kept{std::move(*statement)});
    Kept &lent = *kept;
    m_kept.emplace(std::string(sql), std::move(kept));
    return Loan(lent);
}

} // namespace platform::cedb
