#include "tests/support/MovieDocumentFolder.h"

#include "platform/text/Utf.h"
#include "tests/support/TestDeviceRoot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace testsupport {

MovieDocumentFolder::MovieDocumentFolder()
{
    std::string pattern = TestDeviceRoot::Path() + "/Documents-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("MovieDocumentFolder could not create a temporary folder");
    m_host = buffer.data();
    m_name = m_host.substr(TestDeviceRoot::Path().size() + 1);
    m_owner = getpid();
}

MovieDocumentFolder::~MovieDocumentFolder()
{
    if (getpid() != m_owner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_host, ignored);
}

std::u16string MovieDocumentFolder::EnginePath(const std::u16string &relative) const
{
    std::u16string path = u"\\" + platform::text::FromUtf8(m_name) + u"\\";
    path += relative;
    return path;
}

} // namespace testsupport
