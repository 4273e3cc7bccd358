#include "tests/support/MovieDocumentFolder.h"

#include "platform/text/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

MovieDocumentFolder::MovieDocumentFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavra-documents-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("MovieDocumentFolder could not create a temporary folder");
    m_host = buffer.data();
}

MovieDocumentFolder::~MovieDocumentFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_host, ignored);
}

std::u16string MovieDocumentFolder::EnginePath(const std::u16string &relative) const
{
    std::u16string path = platform::text::FromUtf8(m_host);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    path += u'\\';
    path += relative;
    return path;
}

} // namespace testsupport
