#include "tests/support/MovieDocumentFolder.h"

#include "platform/fs/DeviceRoot.h"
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
    // Below the device root in force: the folder itself may be the root, or lie
    // deeper under it; else it is where the test program's own root has it.
    const std::string root = platform::fs::DeviceRoot();
    std::string below = m_name;
    if (m_host == root) {
        // A folder that links the host's top folder inside itself (the shell's test
        // device) is reachable from its own root by its host path, which keeps
        // paths below the root's top level.
        const std::string top = m_host.substr(1, m_host.find('/', 1) - 1);
        below = std::filesystem::is_symlink(m_host + "/" + top) ? m_host.substr(1) : std::string();
    } else if (m_host.size() > root.size() && m_host.compare(0, root.size(), root) == 0 && m_host[root.size()] == '/')
        below = m_host.substr(root.size() + 1);
    std::u16string path = u"\\" + platform::text::FromUtf8(below);
    std::replace(path.begin(), path.end(), u'/', u'\\');
    if (!below.empty())
        path += u'\\';
    path += relative;
    return path;
}

} // namespace testsupport
