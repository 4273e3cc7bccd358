#pragma once
// A script state with "launcher_svc" on a scratch device root that has the
// launcher's registry sources, a start menu and the shell's configuration document.
#include "foundation/LuaStateRecord.h"
#include "platform/registry/RegistryApi.h"
#include "tests/support/CoreScriptState.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/ScratchDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>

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
    static std::u16string GetString(const std::u16string &key, const std::u16string &name)
    {
        char16_t buffer[512] = {};
        if (platform::registry::GetString(platform::registry::HKEY_LOCAL_MACHINE, key, name, buffer, 512) != 0)
            return u"<missing>";
        return buffer;
    }

    // The shell's pages, as its configuration document lists them (UTF-16 with a mark).
    void WritePages(const std::u16string &pages)
    {
        const std::u16string text = u"\xFEFF<Trelin><Navigation><PageGroup>" + pages + u"</PageGroup></Navigation></Trelin>";
        root.Write("Windows/trelin.xml", std::string_view(reinterpret_cast<const char *>(text.data()), text.size() * 2));
    }

    testsupport::ScratchDeviceRoot root;
    TestUiDispatcher ui;
    // Outlives the state it is attached to.
    lodrin::LuaStateRecord record;
    testsupport::CoreScriptState s;
};

} // namespace launcherscript
