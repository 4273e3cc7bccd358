#pragma once
// A private device for shell tests: a temporary folder that is both the device
// root and, through a link to the host's top folder, reachable under the same
// path from inside it, so a file written here opens by its device path whether a
// reader maps device paths through the root or not. The shell's program file
// lies in the folder ("trelin.exe"), so the configuration's relative locations
// resolve there, and its runtime folder is private to it too. The program's location is learnt once per process, so every
// ShellContent of a process is the same folder, emptied when one is made. Also
// the text forms of the movies and files that the shell reads.
#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieXmlText.h"
#include "tests/support/Utf16File.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

class ShellContent {
public:
    ShellContent() : m_folder(Folder())
    {
        const std::filesystem::path host(m_folder.HostPath());
        const std::filesystem::path top = *std::next(host.begin());
        for (const auto &entry : std::filesystem::directory_iterator(host))
            if (entry.path().filename() != top)
                std::filesystem::remove_all(entry.path());
        platform::fs::SetDeviceRoot(m_folder.HostPath());
        platform::fs::SetModulePath(Path(u"trelin.exe"));
        platform::fs::SetRuntimeFolder(m_folder.HostPath("runtime"));
    }
    ~ShellContent()
    {
        platform::fs::SetRuntimeFolder("");
        platform::fs::SetDeviceRoot("");
    }
    ShellContent(const ShellContent &) = delete;
    ShellContent &operator=(const ShellContent &) = delete;

    // The device path of a file here ("a\b.tvx").
    std::u16string Path(const std::u16string &relative) const { return m_folder.EnginePath(relative); }
    std::string HostPath(const std::string &relative) const { return m_folder.HostPath(relative); }

    // Writes bytes as they are; returns the device path.
    std::u16string WriteBytes(const std::u16string &relative, const std::string &bytes) const
    {
        std::string host(relative.begin(), relative.end());
        for (char &c : host)
            if (c == '\\')
                c = '/';
        const std::filesystem::path file(m_folder.HostPath(host));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return Path(relative);
    }
    // Writes UTF-16LE text after a byte-order mark.
    std::u16string Write(const std::u16string &relative, const std::u16string &text) const
    {
        return WriteBytes(relative, testsupport::Utf16Le(text));
    }

    static std::u16string Property(const std::u16string &name, const std::u16string &value)
    {
        return XmlProperty(name, value);
    }

    // A still start movie: one stopped scene holding the two docks.
    static std::u16string RootMovie(const std::u16string &docks = u"GizmoDock ModalDock")
    {
        std::u16string children;
        std::u16string rest = docks;
        while (!rest.empty()) {
            const auto space = rest.find(u' ');
            const std::u16string name = rest.substr(0, space);
            rest = space == std::u16string::npos ? u"" : rest.substr(space + 1);
            if (!name.empty())
                children += u"<Object Type=\"Group\">" + Property(u"Instance Name", name) + u"</Object>";
        }
        return u"<Movie>" + Property(u"Platform", u"GLESPlatform") +
               Property(u"Dimensions", u"31457280, 35127296") + u"<LibraryManager/>" + u"<Scene>" +
               Property(u"Instance Name", u"main") + Property(u"Initial Play State", u"0") + u"<Children>" +
               children + u"</Children></Scene></Movie>";
    }

    struct Character {
        std::u16string name;
        // Inline script of the character's clip, run in the clip's state when it loads.
        std::u16string script;
    };

    // A library movie whose characters are stopped clips with one group each.
    static std::u16string LibraryMovie(const std::vector<Character> &characters)
    {
        std::u16string library;
        int id = 1;
        for (const Character &c : characters) {
            library += u"<Character Type=\"ComponentClipCharacter\">" + Property(u"LibraryID", std::u16string(1, char16_t(u'0' + id++))) +
                       Property(u"Name", c.name) + u"<Object>" + Property(u"Initial Play State", u"0");
            if (!c.script.empty())
                library += Property(u"Script", c.script);
            library += u"<Children><Object Type=\"Group\">" + Property(u"Instance Name", c.name + u"Content") +
                       u"</Object></Children></Object></Character>";
        }
        return u"<Movie>" + Property(u"Platform", u"GLESPlatform") + u"<LibraryManager><Library>" + library +
               u"</Library></LibraryManager><Scene>" + Property(u"Initial Play State", u"0") + u"</Scene></Movie>";
    }

private:
    static const MovieDocumentFolder &Folder()
    {
        static const MovieDocumentFolder folder;
        static const bool linked = [] {
            const std::filesystem::path host(folder.HostPath());
            const std::filesystem::path top = *std::next(host.begin());
            std::filesystem::create_directory_symlink(std::filesystem::path("/") / top, host / top);
            return true;
        }();
        (void)linked;
        return folder;
    }

    const MovieDocumentFolder &m_folder;
};

} // namespace testsupport
