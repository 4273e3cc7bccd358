/*
 * Runs require against module files written into a temporary device root, with package.path set
 * from inside the script as backslash device paths. Each test writes its files through Write, sets
 * the path, then reads the answer through Run, which gives back a result or an error text as a
 * plain string. The fixture opens a state of its own for each test, so a package.path or a loaded
 * module does not carry over into the next one.
 */
#include "platform/script/Script.h"
#include "tests/support/TempDeviceRoot.h"
#include "tests/support/Utf16File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;
using namespace platform::script;

class ModuleSearcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = NewState();
    }

    void TearDown() override
    {
        Close(L);
    }

    void Write(const std::string &relative, const std::string &bytes)
    {
        const stdfs::path path = stdfs::path(m_root) / relative;
        stdfs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // An error text and a string result come back the same way, and a result that is neither
    // string nor number gives "". A path assignment compared with "" therefore checks that it
    // raised no error. The stack is emptied on both ways out.
    std::string Run(const std::string &code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, 0);
            return error;
        }
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return result;
    }

    testsupport::TempDeviceRoot m_device;
    // Initialised from m_device, so it has to stay declared after it.
    const std::string m_root = m_device.Path();
    lua_State *L = nullptr;
};

TEST_F(ModuleSearcherTest, RequireResolvesBackslashPathsInsideTheDeviceRootWithoutCase)
{
    Write("Windows/Pages/Scripts/Util.lua", testsupport::Utf16Le("return { answer = 42 }"));
    // The dot in 'lib.deep' stands for a directory step, so the third template leads to
    // lib/deep.lua.
    Write("Windows/Qxv/Scripts/lib/deep.lua", "return 'deep'");
    ASSERT_EQ(Run("package.path = '\\\\WINDOWS\\\\pages\\\\Scripts\\\\?.luac;\\\\windows\\\\Pages\\\\scripts\\\\?.lua;"
                  "\\\\Windows\\\\Qxv\\\\Scripts\\\\?.lua'"),
              "");
    EXPECT_EQ(Run("return tostring(require('util').answer)"), "42");
    EXPECT_EQ(Run("return require('lib.deep')"), "deep");
}

TEST_F(ModuleSearcherTest, PrecompiledFilesComeFirstWhenThePathSaysSo)
{
    Write("Windows/Scripts/m.lua", "return 'source'");
    luaL_loadstring(L, "return 'compiled'");
    std::string chunk;
    // lua_dump hands over the chunk in pieces; returning 0 asks for the next one.
    lua_dump(L, [](lua_State *, const void *p, size_t n, void *ud) {
        static_cast<std::string *>(ud)->append(static_cast<const char *>(p), n);
        return 0;
    }, &chunk);
    lua_settop(L, 0);
    // The length 8 is given because the literal holds zero bytes, which would otherwise end the
    // string after the first character.
    Write("Windows/Scripts/m.luac", std::string("\x1b\0L\0u\0a\0", 8) + chunk);
    ASSERT_EQ(Run("package.path = '\\\\Windows\\\\Scripts\\\\?.luac;\\\\Windows\\\\Scripts\\\\?.lua'"), "");
    EXPECT_EQ(Run("return require('m')"), "compiled");
}

TEST_F(ModuleSearcherTest, MissingModulesListWhatWasTriedAndNothingLeavesTheRoot)
{
    // Beside the device root, not in it.
    std::ofstream(m_device.Beside("secret.lua")) << "return 'outside'";
    // A file that is found but does not parse must give a loading error, not another "no file"
    // line.
    Write("Windows/Scripts/broken.lua", "return (");
    ASSERT_EQ(Run("package.path = '\\\\Windows\\\\Scripts\\\\?.lua;\\\\Windows\\\\..\\\\..\\\\?.lua'"), "");
    const std::string missing = Run("require('nothing')");
    EXPECT_NE(missing.find("no file '\\Windows\\Scripts\\nothing.lua'"), std::string::npos) << missing;
    EXPECT_NE(Run("return require('secret')").find("no file '\\Windows\\..\\..\\secret.lua'"), std::string::npos);
    const std::string broken = Run("require('broken')");
    EXPECT_NE(broken.find("error loading module 'broken' from file '\\Windows\\Scripts\\broken.lua'"), std::string::npos)
        << broken;
    // Native libraries are never searched.
    EXPECT_EQ(Run("return tostring(#package.loaders)"), "2");
}

} // namespace
