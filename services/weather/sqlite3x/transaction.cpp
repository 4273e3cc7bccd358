#include "services/weather/sqlite3x/transaction.h"

namespace sqlite3x {

transaction::transaction(connection &con, bool start) : m_connection(con)
{
    if (start)
        begin();
}

transaction::~transaction()
{
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
        // The exception that ended the block is the one to report.
    }
    m_active = false;
}

void transaction::begin()
{
    m_connection.executenonquery(u"begin;");
    m_active = true;
}

void transaction::commit()
{
    m_connection.executenonquery(u"commit;");
    m_active = false;
}

void transaction::rollback()
{
    m_active = false;
    m_connection.executenonquery(u"rollback;");
}

} // namespace sqlite3x
