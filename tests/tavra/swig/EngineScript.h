#pragma once
// A script state of a binding test's own and the calls the tests drive it with.
// The engine module is not opened here: each fixture opens it in its set-up, so
// that a module that fails to open stops the test there.
#include "foundation/SwigRuntime.h"
#include "platform/script/Script.h"
#include "tavra/include/Image.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/ScriptRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bindingtest {

class EngineScript {
public:
    // "" on success, else the error text ("<nil>" for a nil error value).
    std::string Run(const std::string &code) { return testsupport::RunChunk(L, code); }

    // The expression's value through tostring; "<none>" when that gives no string.
    std::string String(const std::string &expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "");
        lua_getglobal(L, "result");
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return text;
    }

    // The native value behind a global; null for anything else.
    lodrin::swig::Value *Global(const char *name)
    {
        lua_getglobal(L, name);
        lodrin::swig::Value *value = lodrin::swig::ToValue(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // The native object behind a global value, with its owned flag; null for
    // anything else.
    template <class T>
    T *Object(const char *global, bool *owned = nullptr)
    {
        lodrin::swig::Value *value = Global(global);
        if (!value)
            return nullptr;
        if (owned)
            *owned = value->owned != 0;
        return static_cast<T *>(value->object);
    }

    // A native object the script sees as a not-owned value.
    void Set(const char *name, void *object, void *type)
    {
        SwigPushNewObject_tavra(L, object, type, 0);
        lua_setglobal(L, name);
    }

private:
    struct StateCloser {
        void operator()(lua_State *state) const { platform::script::Close(state); }
    };
    std::unique_ptr<lua_State, StateCloser> m_state{platform::script::NewState()};

public:
    lua_State *L = m_state.get();
};

// A fixture with its own script state.
class EngineScriptTest : public ::testing::Test, public EngineScript {
protected:
    // Not the test's own Run.
    using EngineScript::Run;
};

// A width x height 24-bit PNG of one grey written into folder; its engine path
// as a Lua long string.
inline std::string WritePicture(const testsupport::MovieDocumentFolder &folder, const std::string &name, int width,
                                int height, unsigned char grey)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(size_t(stride) * height, grey);
    tavra::Image source;
    EXPECT_TRUE(source.LoadMemory(pixels.data(), width, height, 24));
    unsigned char *data = nullptr;
    unsigned long size = 0;
    EXPECT_TRUE(source.SaveMemory(&data, &size, tavra::ImageFormat::PNG));
    std::ofstream(folder.HostPath(name), std::ios::binary).write(reinterpret_cast<const char *>(data),
                                                                 std::streamsize(size));
    std::free(data);
    const std::u16string path = folder.EnginePath(std::u16string(name.begin(), name.end()));
    return "[[" + std::string(path.begin(), path.end()) + "]]";
}

} // namespace bindingtest
