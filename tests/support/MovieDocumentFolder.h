#pragma once
// A private temporary folder for document and stream files inside the test
// program's device root, removed with its contents when the object goes.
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
    // The same as an engine (device) path ("\Documents-...\relative"); relative
    // uses "\" too. Relative to the device root in force when asked: the folder
    // itself when it is the root, else the test program's own root.
    std::u16string EnginePath(const std::u16string &relative = {}) const;

private:
    std::string m_host;
    std::string m_name;
    int m_owner = 0;
};

} // namespace testsupport
