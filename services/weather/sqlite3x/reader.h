#pragma once
// A forward-only reader of a command's rows.
#include <cstdint>

#include "foundation/BString.h"

namespace sqlite3x {

class command;

class reader {
public:
    reader() = default;
    explicit reader(command *cmd);
    reader(reader &&other) noexcept;
    reader &operator=(reader &&other) noexcept;
    reader(const reader &) = delete;
    reader &operator=(const reader &) = delete;
    ~reader();

    // True for a row, false when done.
    bool read();
    int getint(int index);
    std::int64_t getint64(int index);
    // A NULL column gives the empty string.
    Bstrlib::BString getstring16(int index);
    void close();

private:
    void checkColumn(int index) const;

    command *m_command = nullptr;
};

} // namespace sqlite3x
