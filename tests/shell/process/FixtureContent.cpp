#include "tests/shell/process/FixtureContent.h"
#include "tests/support/MovieXmlText.h"
#include "tests/support/Utf16File.h"

#include <filesystem>
#include <fstream>

namespace shelltest {

namespace {

std::u16string Property(const std::u16string &name, const std::u16string &value)
{
    return testsupport::XmlProperty(name, value);
}

// Movie lengths are written as whole numbers in 1/65536 units, so 480 becomes 31457280. The
// product is taken in long long because an int would overflow from 32768 units on.
std::u16string Raw(int units)
{
    const long long raw = static_cast<long long>(units) * 65536;
    const std::string text = std::to_string(raw);
    return std::u16string(text.begin(), text.end());
}

// A sprite with its top-left corner at (x, y) of the page, y down.
std::u16string Sprite(const std::u16string &name, int x, int y, int width, int height, const std::u16string &colour)
{
    // Page y runs down but the movie's runs up, hence the minus: the dialog's sprite at (140, 200)
    // gets the position 9175040, -13107200, 0.
    return u"<Object Type=\"GLESSprite2D\">" + Property(u"Instance Name", name) +
           Property(u"Position", Raw(x) + u", " + Raw(-y) + u", 0") +
           Property(u"Size", Raw(width) + u", " + Raw(height)) + Property(u"Color", colour) + u"</Object>";
}

std::u16string Character(int id, const std::u16string &name, const std::u16string &script,
                         const std::u16string &children)
{
    // The id is written as one character counted from '0', so it has to stay within 0 to 9; 10
    // would come out as a colon.
    std::u16string text = u"<Character Type=\"ComponentClipCharacter\">" + Property(u"LibraryID", std::u16string(1, char16_t(u'0' + id))) +
                          Property(u"Name", name) + u"<Object>" + Property(u"Initial Play State", u"0");
    if (!script.empty())
        text += Property(u"Script", script);
    return text + u"<Children>" + children + u"</Children></Object></Character>";
}

// The right softkey toggles: it asks for the dialog when none is showing and cancels it otherwise.
// The load trace comes last, so a test that has seen it in the log knows both softkeys are set. A
// script given by the test replaces all of this, softkeys included.
const std::u16string kHomeScript = uR"(
_application:SetLeftSoftkey(Softkey("Left", function(context) trace("left softkey ran") end))
_application:SetRightSoftkey(Softkey("Ask", function(context)
    local dialogs = _application:GetDialogManager()
    if dialogs:CurrentlyShowingDialog() then
        trace("dialog cancelled")
        dialogs:CancelCurrentRequests()
    else
        trace("dialog asked")
        dialogs:GetDialog(URL("Ask.dialog")):Show()
    end
end))
trace("home page loaded")
)";

const std::u16string kSecondScript = uR"(trace("second page loaded"))";
const std::u16string kDialogScript = uR"(trace("dialog loaded"))";

} // namespace

// Declared ahead because the shorter overloads call it before its definition.
void WriteFixtureContent(const std::string &deviceRootIn, const std::string &startMovie,
                         const std::u16string &homeScript, const std::u16string &secondScript,
                         const std::u16string &dialogScript);

// The device path of a file of the root: absolute, and the same text as its host
// path (the root holds a link to the host's top folder), so it opens whether the
// engine maps its paths through the device root or takes them as host paths.
std::u16string Located(const std::string &deviceRoot, const std::string &relative)
{
    // Each byte becomes one UTF-16 unit, which is right for ASCII paths only. With the root
    // /tmp/dev, Windows/Pages.tvx becomes \tmp\dev\Windows\Pages.tvx.
    std::u16string path;
    for (char c : deviceRoot + "/" + relative)
        path.push_back(c == '/' ? u'\\' : char16_t(c));
    return path;
}

std::string DeviceFile(const std::string &deviceRoot, const std::string &relative)
{
    return std::filesystem::path(deviceRoot).lexically_normal().string() + "/" + relative;
}

void WriteFixtureContent(const std::string &deviceRoot, const FixtureScripts &scripts)
{
    WriteFixtureContent(deviceRoot, "Start.tvx", scripts.home, scripts.second, scripts.dialog);
}

void WriteFixtureContent(const std::string &deviceRoot, const std::string &startMovie,
                         const std::u16string &homeScript)
{
    WriteFixtureContent(deviceRoot, startMovie, homeScript, {}, {});
}

void WriteFixtureContent(const std::string &deviceRootIn, const std::string &startMovie,
                         const std::u16string &homeScript, const std::u16string &secondScript,
                         const std::u16string &dialogScript)
{
    const std::string deviceRoot = std::filesystem::path(deviceRootIn).lexically_normal().string();
    // The first element of an absolute path is "/", so the next is the top folder: tmp for
    // /tmp/dev. The root must therefore be absolute and lie below "/".
    const std::filesystem::path top = *std::next(std::filesystem::path(deviceRoot).begin());
    std::error_code exists;
    // Makes /tmp/dev/tmp point to /tmp, so that /tmp/dev/tmp/dev/Windows is /tmp/dev/Windows
    // again. The error code keeps a second write to the same root from throwing over the link
    // already there.
    std::filesystem::create_directory_symlink(std::filesystem::path("/") / top, std::filesystem::path(deviceRoot) / top,
                                              exists);
    const std::u16string start = Located(deviceRoot, "Windows/" + startMovie);
    const std::u16string pages = Located(deviceRoot, "Windows/Pages.tvx");
    const std::string windows = deviceRoot + "/Windows/";
    // Home is the default page, and Ask.dialog is the name the built-in home script asks for.
    testsupport::WriteUtf16File(windows + "trelin.xml",
               u"<Application TavraPath=\"" + start + u"\">"
               u"<Navigation><PageGroup Name=\"Root\">"
               u"<Page Name=\"Home.page\" Order=\"1\" Default=\"true\" PackageName=\"Home\" Title=\"Home\">"
               u"<ComponentReference Name=\"page\" TavraPath=\"" + pages + u"\" Component=\"Home\"/></Page>"
               u"<Page Name=\"Second.page\" Order=\"2\" PackageName=\"Second\" Title=\"Second\">"
               u"<ComponentReference Name=\"page\" TavraPath=\"" + pages + u"\" Component=\"Second\"/></Page>"
               u"</PageGroup></Navigation>"
               u"<DialogManager><DialogGroup Name=\"Dialogs\">"
               u"<Dialog Name=\"Ask.dialog\" PackageName=\"Ask\">"
               u"<ComponentReference Name=\"dialogItem\" TavraPath=\"" + pages + u"\" Component=\"Ask\"/></Dialog>"
               u"</DialogGroup></DialogManager>"
               u"</Application>");
    testsupport::WriteUtf16File(windows + "Start.tvx",
               u"<Movie>" + Property(u"Platform", u"GLESPlatform") + Property(u"Dimensions", Raw(480) + u", " + Raw(536)) +
                   u"<LibraryManager/><Scene>" + Property(u"Instance Name", u"main") +
                   Property(u"Initial Play State", u"0") + u"<Children><Object Type=\"2D Camera\"><Children>" +
                   u"<Object Type=\"Group\">" + Property(u"Instance Name", u"GizmoDock") + u"</Object>" +
                   u"<Object Type=\"Group\">" + Property(u"Instance Name", u"ModalDock") + u"</Object>" +
                   u"</Children></Object></Children></Scene></Movie>");
    // Each component has a plain colour of its own, so a test can tell from one pixel what is in
    // front: red for home, green for the second page, blue for the dialog. The dialog covers only
    // 200 by 100, leaving the page visible around it.
    testsupport::WriteUtf16File(windows + "Pages.tvx",
               u"<Movie>" + Property(u"Platform", u"GLESPlatform") + u"<LibraryManager><Library>" +
                   Character(1, u"Home", homeScript.empty() ? kHomeScript : homeScript,
                             Sprite(u"homeBack", 0, 0, 480, 536, u"255, 0, 0, 255")) +
                   Character(2, u"Second", secondScript.empty() ? kSecondScript : secondScript,
                             Sprite(u"secondBack", 0, 0, 480, 536, u"0, 255, 0, 255")) +
                   Character(3, u"Ask", dialogScript.empty() ? kDialogScript : dialogScript,
                             Sprite(u"askBack", 140, 200, 200, 100, u"0, 0, 255, 255")) +
                   u"</Library></LibraryManager><Scene>" + Property(u"Initial Play State", u"0") + u"</Scene></Movie>");
}

} // namespace shelltest
