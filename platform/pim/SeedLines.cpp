#include "platform/pim/SeedLines.h"

namespace platform::pim {

bool SeedLines::Next(std::string &line)
{
    for (;;) {
        line.clear();
        bool tooLong = false;
        bool any = false;
        std::streambuf *buffer = m_in.rdbuf();
        if (!buffer)
            return false;
        for (;;) {
            const int c = buffer->sbumpc();
            if (c == std::char_traits<char>::eof())
                break;
            any = true;
            if (c == '\n')
                break;
            if (tooLong)
                continue;
            if (line.size() == m_maxLine) {
                tooLong = true;
                line.clear();
                continue;
            }
            line.push_back(char(c));
        }
        if (!any)
            return false;
        if (tooLong)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        return true;
    }
}

} // namespace platform::pim
