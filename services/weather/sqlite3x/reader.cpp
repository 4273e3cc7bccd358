/*
 * Steps through a command's rows and reads columns of the current one. Each open reader counts in
 * the command's m_readers, and closing the last one resets the statement. Readers on one command
 * share its position, so a read through one also moves the others on.
 */
#include "services/weather/sqlite3x/reader.h"

#include <stdexcept>

#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/database_error.h"

namespace sqlite3x {

reader::reader(command *cmd) : m_command(cmd)
{
    if (m_command)
        ++m_command->m_readers;
}

// The count stays as it is, because the new reader takes over the place of the other, which is
// left closed.
reader::reader(reader &&other) noexcept : m_command(other.m_command)
{
    other.m_command = nullptr;
}

reader &reader::operator=(reader &&other) noexcept
{
    if (this != &other) {
        // Gives up this reader's own place first; without it the old command's count would never
        // reach zero.
        close();
        m_command = other.m_command;
        other.m_command = nullptr;
    }
    return *this;
}

reader::~reader()
{
    close();
}

bool reader::read()
{
    if (!m_command)
        throw database_error("reader is closed");
    const int result = platform::sql::Step(m_command->m_statement);
    if (result == platform::sql::SQLITE_ROW)
        return true;
    if (result == platform::sql::SQLITE_DONE)
        return false;
    throw database_error(m_command->m_connection.errormessage());
}

void reader::checkColumn(int index) const
{
    if (!m_command)
        throw database_error("reader is closed");
    // With 4 columns, 0 to 3 pass; a statement without columns refuses every index.
    if (index < 0 || index > m_command->m_columns - 1)
        throw std::out_of_range("index out of range");
}

int reader::getint(int index)
{
    checkColumn(index);
    return platform::sql::ColumnInt(m_command->m_statement, index);
}

std::int64_t reader::getint64(int index)
{
    checkColumn(index);
    return platform::sql::ColumnInt64(m_command->m_statement, index);
}

Bstrlib::BString reader::getstring16(int index)
{
    checkColumn(index);
    // The text is asked for before its size: SQLite converts the value to UTF-16 here, and the
    // byte count then describes that form. 12 bytes make 6 units.
    const char16_t *text = platform::sql::ColumnText16(m_command->m_statement, index);
    const int bytes = platform::sql::ColumnBytes16(m_command->m_statement, index);
    if (!text || bytes <= 0)
        return Bstrlib::BString(u"");
    return Bstrlib::BString(std::u16string_view(text, static_cast<std::size_t>(bytes) / 2));
}

void reader::close()
{
    if (!m_command)
        return;
    // With two readers open, the first close takes the count from 2 to 1 and leaves the statement
    // running; the second reaches 0 and resets it.
    if (--m_command->m_readers == 0)
        platform::sql::Reset(m_command->m_statement);
    // Marks the reader closed, so a later close or the destructor does not count it down again.
    m_command = nullptr;
}

} // namespace sqlite3x
