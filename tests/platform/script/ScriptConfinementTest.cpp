// A movie's script reaches files only inside the device root, loads source text
// only, and cannot load native code.
#include "platform/script/Script.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using namespace platform::script;

// Each test gets a fresh state and device root, with a file beside that root as the bait.
class ScriptConfinementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = NewState();
        // Beside the device root: a script must never see this text.
        std::ofstream(m_device.Beside("secret.lua")) << "return 'outside' SECRET-TEXT (";
    }

    void TearDown() override
    {
        Close(L);
    }

    // The stream is a temporary, so the file is flushed and closed before the script that reads it
    // runs.
    void Write(const std::string &relative, const std::string &bytes)
    {
        const stdfs::path path = stdfs::path(m_root) / relative;
        stdfs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The script's result, or its error text.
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

    // Compiles `source` without running it and returns the dumped function as bytes, zero bytes
    // included.
    std::string Compiled(const char *source)
    {
        luaL_loadstring(L, source);
        std::string chunk;
        lua_dump(L, [](lua_State *, const void *p, size_t n, void *ud) {
            static_cast<std::string *>(ud)->append(static_cast<const char *>(p), n);
            return 0;
        }, &chunk);
        lua_settop(L, 0);
        return chunk;
    }

    testsupport::TempDeviceRoot m_device;
    // Reads m_device, so it must be declared after it.
    const std::string m_root = m_device.Path();
    lua_State *L = nullptr;
};

TEST_F(ScriptConfinementTest, FilesResolveInsideTheDeviceRoot)
{
    Write("Windows/Pages/util.lua", "local a = ... return 'util ' .. tostring(a)");
    // dofile passes no arguments to the chunk, so its `...` is empty and `a` is nil; loadfile
    // returns the chunk itself, which can then be called with 'x'.
    EXPECT_EQ(Run("return dofile('\\\\WINDOWS\\\\pages\\\\Util.lua')"), "util nil");
    EXPECT_EQ(Run("return loadfile('/Windows/Pages/util.lua')('x')"), "util x");
    // Two bytes of byte order mark and eight characters of two bytes each make 18. The zero before
    // the digit is written \000 because an octal escape takes up to three digits, and a shorter
    // one would swallow the 1.
    Write("Windows/Pages/wide.lua", std::string("\xff\xfer\0e\0t\0u\0r\0n\0 \0001\0", 18));
    EXPECT_EQ(Run("return tostring(dofile('\\\\Windows\\\\Pages\\\\wide.lua'))"), "1");
}

TEST_F(ScriptConfinementTest, PathsOutsideTheRootStayInsideIt)
{
    const std::string outside = m_device.Beside("secret.lua");
    // An absolute host path, climbs with either kind of slash, and one that climbs out through an
    // existing name. Lua would take a backslash in a quoted string as an escape, so the third path
    // reaches dofile with fewer backslashes than it has here.
    const std::vector<std::string> paths = {
        outside, "../secret.lua", "\\\\..\\\\..\\\\secret.lua", "/Windows/../../secret.lua", "/etc/passwd",
    };
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        // dofile raises its error, which Run returns as text; loadfile returns nil and a message,
        // which the script joins into one string.
        const std::string viaDofile = Run("return dofile('" + path + "')");
        EXPECT_NE(viaDofile.find("cannot open"), std::string::npos) << "[" << viaDofile << "]";
        const std::string viaLoadfile = Run("local f, e = loadfile('" + path + "') return tostring(f) .. ' ' .. e");
        EXPECT_EQ(viaLoadfile.rfind("nil cannot open", 0), 0u) << viaLoadfile;
        // The bait is not valid Lua, so had it been opened, the parse error would have quoted the
        // word SECRET.
        EXPECT_EQ(viaDofile.find("SECRET"), std::string::npos);
    }
    // loadfile and dofile without a name would read the host's standard input.
    EXPECT_NE(Run("return loadfile()").find("bad argument #1 to 'loadfile'"), std::string::npos);
    // As a raised argument error this comes back at once, where a read of standard input could
    // block the test.
    EXPECT_NE(Run("return dofile()").find("bad argument #1 to 'dofile'"), std::string::npos);
}

TEST_F(ScriptConfinementTest, ParseErrorsNameTheDevicePathOnly)
{
    Write("Windows/broken.lua", "return (");
    const std::string error = Run("return dofile('\\\\Windows\\\\broken.lua')");
    // rfind from position 0 matches only at the start, so the message has to begin with the device
    // path and line number.
    EXPECT_EQ(error.rfind("\\Windows\\broken.lua:1:", 0), 0u) << error;
    EXPECT_EQ(error.find(m_root), std::string::npos) << error;
}

TEST_F(ScriptConfinementTest, ScriptsLoadSourceOnly)
{
    // The same chunk is tried from memory and from two files, one with the wide signature in front
    // and one without.
    const std::string chunk = Compiled("return 'compiled'");
    Write("Windows/chunk.luac", std::string("\x1b\0L\0u\0a\0", 8) + chunk);
    Write("Windows/plain.luac", chunk);
    // Pushed with its length, since a chunk holds zero bytes.
    lua_pushlstring(L, chunk.data(), chunk.size());
    lua_setglobal(L, "chunk");
    // Begins with "nil" because each attempt joins tostring(f) and the message: the loader must
    // return nil, not raise.
    const std::string refused = "nil precompiled chunks are not accepted here";
    const std::vector<std::pair<const char *, std::string>> attempts = {
        {"loadstring", "local f, e = loadstring(chunk) return tostring(f) .. ' ' .. e"},
        {"loadstring of a dump", "local f, e = loadstring(string.dump(function() return 1 end))"
                                 " return tostring(f) .. ' ' .. e"},
        {"load", "local done = false local f, e = load(function() if done then return nil end done = true"
                 " return chunk end) return tostring(f) .. ' ' .. e"},
        {"loadfile, wide signature", "local f, e = loadfile('\\\\Windows\\\\chunk.luac') return tostring(f) .. ' ' .. e"},
        {"loadfile, plain chunk", "local f, e = loadfile('\\\\Windows\\\\plain.luac') return tostring(f) .. ' ' .. e"},
    };
    for (const auto &[what, code] : attempts) {
        SCOPED_TRACE(what);
        const std::string result = Run(code);
        EXPECT_NE(result.find(refused), std::string::npos) << result;
    }
    // dofile has no nil result to give, so here the refusal arrives as a raised error, and only
    // the message is looked for.
    EXPECT_NE(Run("return dofile('\\\\Windows\\\\chunk.luac')").find("precompiled chunks are not accepted here"),
              std::string::npos);

    // Source still loads every way.
    EXPECT_EQ(Run("return loadstring('return 1 + 1')()"), "2");
    // load joins what the function returns until it returns nil: parts[1] and parts[2] make
    // `return "pieces"`, and parts[3] is nil.
    EXPECT_EQ(Run("local parts = {'return ', '\"pieces\"'} local i = 0"
                  " return load(function() i = i + 1 return parts[i] end)()"),
              "pieces");
    // A precompiled module through the package path is still accepted.
    ASSERT_EQ(Run("package.path = '\\\\Windows\\\\?.luac'"), "");
    // This is the file that loadfile and dofile refused above, so the refusal belongs to those
    // functions and not to the file.
    EXPECT_EQ(Run("return require('chunk')"), "compiled");
}

TEST_F(ScriptConfinementTest, NativeLibrariesCannotBeLoaded)
{
    EXPECT_EQ(Run("return type(package.loadlib)"), "nil");
}

} // namespace
