// The application object without a window: softkeys and their stacks, keys sent
// to the movie, visibility, settings handed to pages, cell broadcasts.
#include "shell/Application.h"

#include "foundation/LuaObjectRef.h"
#include "foundation/LuaStateRecord.h"
#include "platform/registry/RegistryApi.h"
#include "platform/window/Window.h"
#include "shell/ScriptStates.h"
#include "foundation/SharedKeys.h"
#include "shell/UserLocale.h"
#include "tests/support/LogCollector.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <memory>

#include <lua.hpp>

#include <string>
#include <vector>

using Bstrlib::BString;
using Trelin::Application;
using Trelin::Softkey;

namespace {

// A script state as the engine prepares one, enough for softkey callbacks.
class ScriptState {
public:
    // The state is handed the address of the record member, so a ScriptState has to stay where it
    // was constructed. A copy would point at the wrong record and close the same state a second
    // time.
    ScriptState() : L(luaL_newstate())
    {
        luaL_openlibs(L);
        record.state = L;
        lua_setawesomedata(L, &record);
    }
    // The body runs before the members are destroyed, so record still exists while lua_close runs
    // finalizers.
    ~ScriptState() { lua_close(L); }
    // The reference is taken from the top of the stack before the pop, while the value is still
    // there. Push and pop balance, so the stack height is unchanged for tests that compare it. An
    // undefined name yields a reference made from nil.
    lodrin::LuaObjectRef Global(const char *name)
    {
        lua_getglobal(L, name);
        lodrin::LuaObjectRef ref(L, -1);
        lua_pop(L, 1);
        return ref;
    }
    // Runs the expression through Lua's tostring and parks the result in the global __result, so
    // numbers and nil compare as text: an empty table's length gives "0", a missing entry gives
    // "nil".
    std::string Eval(const std::string &expression)
    {
        testsupport::RunChunk(L, "__result = tostring(" + expression + ")");
        lua_getglobal(L, "__result");
        // The characters belong to Lua and are only sure to last while the value is on the stack,
        // so they are copied into the std::string before the pop.
        std::string value = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return value;
    }

    lua_State *L;
    lodrin::LuaStateRecord record;
};

// A fresh application for each test, with its log collected. The raw pointer is only a shorthand
// for the object that owned holds, and is valid from SetUp until owned is reset in TearDown.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned = std::make_unique<Application>();
        application = owned.get();
        application->GetLogManager().AddListener(&log, 0, BString());
    }
    void TearDown() override
    {
        // The listener is taken off while the application still exists, since its log manager is
        // reached through it.
        application->GetLogManager().RemoveListener(&log);
        owned.reset();
    }

    // Declared first, so the temporary device root is in place before SetUp makes the application,
    // and is destroyed after the other members.
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    testsupport::LogCollector log;
    std::unique_ptr<Application> owned;
    Application *application = nullptr;
};

TEST_F(ApplicationTest, IsTheOneObjectWhileItLives)
{
    EXPECT_EQ(Application::Instance(), application);
    // No rival: a second one is refused and the first stays.
    EXPECT_THROW(Application second, std::logic_error);
    // The constructor that threw must not have replaced or cleared the registered instance on its
    // way out.
    EXPECT_EQ(Application::Instance(), application);
    EXPECT_EQ(application->GetGlobalName(), BString(u"_application"));
    EXPECT_EQ(Trelin::ShellHost::Get(), application);
    EXPECT_EQ(CThreadDispatcher::Find(), application->GetDispatcher());
    EXPECT_EQ(application->GetRootFolder(), BString(u"\\Windows\\"));
    EXPECT_EQ(application->GetRenderContext()->GetWidth(), 480);
    EXPECT_EQ(application->GetRenderContext()->GetHeight(), 640);
}

// Index 0 is the left softkey and 1 the right. One save covers both sides and one restore takes
// both back: "Menu" is saved, "Done" replaces it, and the restore brings "Menu" back with its
// callback and leaves both stacks at depth 0.
TEST_F(ApplicationTest, SoftkeysSaveAndRestoreEachSideOnItsOwn)
{
    ScriptState script;
    testsupport::RunChunk(script.L, "calls = {} function press(ctx) calls[#calls + 1] = tostring(ctx) end");
    const lodrin::LuaObjectRef press = script.Global("press");

    application->SetLeftSoftkey(Softkey(BString(u"Menu"), press));
    application->SaveSoftkeyState();
    application->SetLeftSoftkey(Softkey(BString(u"Done"), lodrin::LuaObjectRef()));
    EXPECT_EQ(application->GetSoftkey(0).GetText(), BString(u"Done"));
    application->InvokeSoftkey(0); // no callback: nothing happens
    EXPECT_EQ(script.Eval("#calls"), "0");

    application->RestoreSoftkeySate();
    EXPECT_EQ(application->GetSoftkey(0).GetText(), BString(u"Menu"));
    application->InvokeSoftkey(0);
    EXPECT_EQ(script.Eval("calls[1]"), "nil"); // text and callback only: nil context

    EXPECT_EQ(application->GetSoftkeyStackDepth(0), 0u);
    EXPECT_EQ(application->GetSoftkeyStackDepth(1), 0u);
    // Both stacks are empty by now, so this restore logs one error for each side and leaves the
    // current softkeys as they are.
    application->RestoreSoftkeySate();
    EXPECT_TRUE(log.HasLine("application:0: Attempted to restore a LSK that isn't in the stack!"));
    EXPECT_TRUE(log.HasLine("application:0: Attempted to restore a RSK that isn't in the stack!"));
    EXPECT_EQ(application->GetSoftkey(0).GetText(), BString(u"Menu"));
}

TEST_F(ApplicationTest, SoftkeyCallbacksGetTheirContextAndNotWhileInputIsOff)
{
    ScriptState script;
    testsupport::RunChunk(script.L, "calls = {} ctx = {name = 'right'} function press(c) calls[#calls + 1] = c.name end");
    application->SetRightSoftkey(Softkey(BString(u"Back"), script.Global("press"), script.Global("ctx")));
    // With input off the callback is not run and the call count stays 0. The same invocation with
    // input on passes the context table, whose name field is what gets recorded.
    application->AllowInputProcessing(false);
    application->InvokeSoftkey(1);
    EXPECT_EQ(script.Eval("#calls"), "0");
    application->AllowInputProcessing(true);
    application->InvokeSoftkey(1);
    EXPECT_EQ(script.Eval("calls[1]"), "right");

    // A failing callback is reported by the state and the shell goes on.
    testsupport::RunChunk(script.L, "function broken() error('softkey failed') end");
    application->SetLeftSoftkey(Softkey(BString(u"Oops"), script.Global("broken")));
    application->InvokeSoftkey(0);
    // An empty stack shows that the failed call left neither an error message nor a function
    // behind, which would otherwise pile up with each key press.
    EXPECT_EQ(lua_gettop(script.L), 0);
}

// The application starts hidden, so hiding it is no change. Of the two calls that show it only the
// first is one, which makes the count 1.
TEST_F(ApplicationTest, VisibilityChangesFireOnceAndAskForCompaction)
{
    int fired = 0;
    // Connect takes an object's address and a member function, so the lambda needs a name and must
    // live as long as the event can fire.
    auto count = [&fired] { ++fired; };
    application->OnVisibilityChanged.Connect(&count, &decltype(count)::operator());
    application->SetVisible(false); // already hidden
    EXPECT_EQ(fired, 0);
    application->SetVisible(true);
    application->SetVisible(true);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(application->GetVisibility());
    bool logged = false;
    // The line is matched by its start and by its message, because the bracketed part between them
    // is not fixed here. rfind with position 0 tests for a prefix.
    for (const std::string &line : log.Lines())
        logged |= line.find("] Window visibility status changed: true") != std::string::npos &&
                  line.rfind("application:0: [Trelin][Application][", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(ApplicationTest, WithoutAMovieNothingRendersOrTakesKeys)
{
    EXPECT_FALSE(application->RenderFrame(true));
    EXPECT_FALSE(application->SendKey(1, 0x72, false));
    bool handled = false;
    application->OnUpKeyEvent(out_param<bool>(&handled));
    EXPECT_FALSE(handled);
}

TEST_F(ApplicationTest, PagesKeepSettingsThroughTheHost)
{
    Trelin::ShellHost *host = Trelin::ShellHost::Get();
    EXPECT_EQ(host->GenerateStoreKey(), BString(u"store_0"));
    EXPECT_EQ(host->GenerateStoreKey(), BString(u"store_1"));
    std::vector<std::uint8_t> bytes;
    // Generating a key stores nothing under it, so the lookup fails until a value is set.
    EXPECT_FALSE(host->GetMemorySetting(BString(u"store_0"), bytes));
    host->SetMemorySetting(BString(u"store_0"), {1, 2, 3});
    ASSERT_TRUE(host->GetMemorySetting(BString(u"store_0"), bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));

    // Written through the application's store and read back through the host, which shows that
    // both reach the same persistent settings.
    application->GetStore()->SetIntValue(Trelin::Services::Store::kPersistentProvider, BString(u"Home.hidden"), 1);
    EXPECT_EQ(host->GetPersistentIntSetting(BString(u"Home.hidden")), 1);
    EXPECT_NE(host->GetPersistentSettingChangedEvent(BString(u"Home.hidden")), nullptr);
    EXPECT_EQ(host->GetLocalizedString(BString(u"[[title]]")), BString(u"[[title]]")); // no movie yet
}

// The length argument counts bytes, not characters: 300 UTF-16 units make 600 bytes, and "hello"
// makes 10 without its terminator. The event waits for the dispatcher, so the count is 0 until
// ProcessAll runs and then 1, as the second code adds nothing. The 300 characters are cut to 256.
TEST_F(ApplicationTest, CellBroadcastsReachTheUiThreadCut)
{
    int fired = 0;
    auto count = [&fired] { ++fired; };
    application->OnBroadcastMessageChanged.Connect(&count, &decltype(count)::operator());
    std::u16string longText(300, u'x');
    application->OnCellBroadcast(0x80000004u, longText.data(), 600);
    application->OnCellBroadcast(0x80000001u, longText.data(), 600); // another code: ignored
    EXPECT_EQ(fired, 0);
    application->GetDispatcher()->ProcessAll();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(application->GetBroadcastMessage().length(), 256);
    const char16_t shortText[] = u"hello";
    application->OnCellBroadcast(0x80000004u, shortText, 10);
    application->GetDispatcher()->ProcessAll();
    EXPECT_EQ(application->GetBroadcastMessage(), BString(u"hello"));
}

// Three cases: package.preload is a table and takes the function, then preload is a number, then
// package itself is a string. The last two must neither raise an error nor leave anything on the
// stack, so its height is compared with the one at the start.
TEST_F(ApplicationTest, ScriptStatesGetPreloadsOnlyIntoTables)
{
    ScriptState script;
    const int top = lua_gettop(script.L);
    // The unary plus turns the lambda, which captures nothing, into a plain function pointer.
    Trelin::ScriptStates::RegisterPreloadModule(script.L, "io_svc", +[](lua_State *) { return 0; });
    EXPECT_EQ(script.Eval("type(package.preload.io_svc)"), "function");
    testsupport::RunChunk(script.L, "package.preload = 5");
    Trelin::ScriptStates::RegisterPreloadModule(script.L, "weather_svc", +[](lua_State *) { return 0; });
    testsupport::RunChunk(script.L, "package = 'none'");
    Trelin::ScriptStates::RegisterPreloadModule(script.L, "weather_svc", +[](lua_State *) { return 0; });
    EXPECT_EQ(lua_gettop(script.L), top);
}

// A small movie document in binary form, without a stamp. The caller appends one where the test
// needs it.
testsupport::Blob BinaryMovie()
{
    testsupport::MovieDocumentNode movie(u"Movie");
    movie.Child(testsupport::MovieDocumentNode(u"LibraryManager"));
    movie.Child(std::move(testsupport::MovieDocumentNode(u"Property")
                              .Value(u"Name", std::u16string(u"Platform"))
                              .Value(u"Value", std::u16string(u"GLESPlatform"))));
    return testsupport::MovieDocumentWriter::Write(movie);
}

// Each .tvx holds only "no" and cannot be loaded, so a movie can only come from the .tavra file of
// the same name beside it. The two .tavra files differ only in the stamp: without it CreateMovie
// fails and posts nothing, with it the movie is made and one message 1933 is posted.
TEST_F(ApplicationTest, TheBinaryFallbackAsksForAFrameOnlyWhenStamped)
{
    namespace window = platform::window;
    // A static local registers the class once per process, even when the test is repeated in the
    // same run.
    static const bool registered = window::RegisterClass(u"ApplicationTestHost", &window::DefWindowProc);
    ASSERT_TRUE(registered);
    const window::HWND handle = window::CreateWindow(u"ApplicationTestHost");
    application->SetHWND(handle);
    auto write = [&](const char *name, const testsupport::Blob &bytes) {
        testsupport::MovieDocumentWriter::WriteFile(device.Path() + "/" + name, bytes);
    };
    // Equal bounds pick out message 1933 and leave the others queued. PM_REMOVE takes out what is
    // counted, so each call reports only the messages posted since the one before.
    auto renderRequests = [] {
        int count = 0;
        window::Message message;
        while (window::PeekMessage(message, nullptr, 1933, 1933, window::PM_REMOVE))
            ++count;
        return count;
    };
    write("plain.tvx", {'n', 'o'});
    write("plain.tavra", BinaryMovie());
    testsupport::Blob stamped = BinaryMovie();
    testsupport::MovieDocumentWriter::AppendStamp(stamped, Trelin::SharedKeys::kDefaultStampKey);
    write("stamped.tvx", {'n', 'o'});
    write("stamped.tavra", stamped);

    boost::intrusive_ptr<tavra::Movie> movie;
    EXPECT_FALSE(application->CreateMovie(lodrin::URL(BString(device.DevicePath("plain.tvx"))), true, movie));
    EXPECT_EQ(renderRequests(), 0);
    EXPECT_TRUE(application->CreateMovie(lodrin::URL(BString(device.DevicePath("stamped.tvx"))), true, movie));
    EXPECT_EQ(renderRequests(), 1);
    movie.reset();
    // The application lives on until TearDown, so it must let go of the handle before the window
    // is destroyed.
    application->SetHWND(nullptr);
    window::DestroyWindow(handle);
}

TEST_F(ApplicationTest, SharedKeysAreSettingsWithFixedDefaults)
{
    EXPECT_EQ(Trelin::SharedKeys::PingKey(), Trelin::SharedKeys::kDefaultPingKey);
    ASSERT_EQ(platform::registry::SetDWORD(platform::registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin",
                                           u"PingKey", 0x1234),
              platform::registry::ERROR_SUCCESS);
    // The default was already read above, so seeing 0x1234 here shows that the setting is looked
    // up again on each call and not kept from the first.
    EXPECT_EQ(Trelin::SharedKeys::PingKey(), 0x1234u);
    ASSERT_EQ(platform::registry::SetDWORD(platform::registry::HKEY_LOCAL_MACHINE, u"Software\\Qxv\\Trelin",
                                           u"CloseGuardWParam", 7),
              platform::registry::ERROR_SUCCESS);
    EXPECT_EQ(Trelin::SharedKeys::CloseGuardWParam(), 7u);
    // Each key falls back by itself: setting CloseGuardWParam leaves CloseGuardLParam at its
    // default.
    EXPECT_EQ(Trelin::SharedKeys::CloseGuardLParam(), Trelin::SharedKeys::kDefaultCloseGuardLParam);
}

TEST(UserLocaleTest, TheEnvironmentLocaleNamesTheMovieLanguage)
{
    struct Case {
        const char *name;
        const char16_t *code;
    };
    // An encoding or modifier after the dot is dropped, letters become lower case and the
    // underscore a hyphen: "de_DE.UTF-8@euro" gives "de-de". A bare language gets its region, as
    // "fr" gives "fr-fr". "C" and the unknown "xx_YY" fall back to "en-us".
    const Case cases[] = {
        {"de_DE.UTF-8", u"de-de"}, {"en_GB", u"en-gb"}, {"de_DE.UTF-8@euro", u"de-de"},
        {"fr", u"fr-fr"},          {"C", u"en-us"},     {"xx_YY", u"en-us"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Trelin::UserLocale::CodeFor(c.name), BString(c.code)) << c.name;
    }
}

} // namespace
