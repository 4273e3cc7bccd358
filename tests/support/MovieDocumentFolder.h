#pragma once
// A private temporary folder for document and stream files, removed with its
// contents when the object goes.
#include <string>

namespace testsupport {

class MovieDocumentFolder {
public:
    MovieDocumentFolder();
    ~MovieDocumentFolder();
    MovieDocumentFolder(const MovieDocumentFolder &) = delete;
    MovieDocumentFolder &operator=(const MovieDocumentFolder &) = delete;

    // The folder as the host sees it ("/tmp/...") and a file in it.
    const std::string &HostPath() const { return m_host; }
    std::string HostPath(const std::string &relative) const { return m_host + "/" + relative; }
    // The same as an engine path ("\tmp\...\relative"); relative uses "\" too.
    std::u16string EnginePath(const std::u16string &relative = {}) const;

private:
    std::string m_host;
};

} // namespace testsupport
