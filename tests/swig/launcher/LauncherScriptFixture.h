#pragma once
// A script state with "launcher_svc" on a scratch device root that has the
// launcher's registry sources, a start menu and the shell's configuration document.
#include "foundation/LuaStateRecord.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ShellContent.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace launcherscript {

inline const char16_t *const kProgramKey = u"Software\\Qxv\\Quorv\\Program";
inline const char16_t *const kOperatorKey = u"Software\\Qxv\\Trelin\\OperatorProgramLauncher";
inline const char16_t *const kCompositeKey = u"Software\\Qxv\\Trelin\\ProgramLauncher";

class LauncherScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Script callbacks run through the state's record, as in a movie's states.
        record.state = s.L;
        lua_setawesomedata(s.L, &record);
        ASSERT_EQ(s.Require("launcher_svc"), "");
    }

    static void SetString(const std::u16string &key, const std::u16string &name, const std::u16string &value)
    {
        platform::registry::SetString(platform::registry::HKEY_LOCAL_MACHINE, key, name, value);
    }
    static void SetEntry(const std::u16string &key, const std::u16string &slot, const std::u16string &path,
                         const std::u16string &name)
    {
        SetString(key + u"\\" + slot, u"Path", path);
        SetString(key + u"\\" + slot, u"DispName", name);
    }
    static std::u16string GetString(const std::u16string &key, const std::u16string &name,
                                    platform::registry::Key root = platform::registry::HKEY_LOCAL_MACHINE)
    {
        char16_t buffer[512] = {};
        if (platform::registry::GetString(root, key, name, buffer, 512) != 0)
            return u"<missing>";
        return buffer;
    }

    void WriteUtf16(const char *relative, const std::u16string &text)
    {
        const std::u16string marked = u"\xFEFF" + text;
        root.Write(relative, std::string_view(reinterpret_cast<const char *>(marked.data()), marked.size() * 2));
    }

    // The shell's pages, as its configuration document lists them, each with its
    // preview component (named after the page) in one preview movie.
    void WritePages(const std::vector<std::pair<std::u16string, std::u16string>> &pages)
    {
        std::u16string entries;
        std::vector<testsupport::ShellContent::Character> previews;
        for (const auto &[name, title] : pages) {
            entries += u"<Page Name=\"" + name + u"\" Title=\"" + title + u"\"><ComponentReference Name=\"icon_selected\" "
                       u"TavraPath=\"previews.tvx\" Component=\"" + title + u"Preview\"/></Page>";
            previews.push_back({title + u"Preview", u""});
        }
        WriteUtf16("Windows/trelin.xml", u"<Trelin><Navigation><PageGroup>" + entries + u"</PageGroup></Navigation></Trelin>");
        WriteUtf16("Windows/previews.tvx", testsupport::ShellContent::LibraryMovie(previews));
    }

    testsupport::ScratchDeviceRoot root;
    TestUiDispatcher ui;
    // Outlives the state it is attached to.
    lodrin::LuaStateRecord record;
    testsupport::CoreScriptState s;
};

} // namespace launcherscript
