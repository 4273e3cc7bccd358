// The module functions "MusicHelper_...": time texts, integer arithmetic,
// random numbers, files, a trace line and the width of a text in a node's font.
#include "foundation/SwigBinding.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TextDraw.h"
#include "services/audio/MusicHelper.h"
#include "swig/audio_manager/audio_managerluabindings.h"
#include "tavra/include/FontResource.h"
#include "tavra/include/GLESText.h"

namespace Trelin::swig {

void LinkMusicHelperBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::AudioManager::MusicHelper;

std::u16string FormatTime(int seconds) { return MusicHelper::FormatTime(seconds); }
int Random(int n) { return MusicHelper::Random(n); }
int IntDevide(int a, int b) { return MusicHelper::IntDevide(a, b); }
bool FileExists(std::u16string path) { return MusicHelper::FileExists(path); }
void DeleteFile(std::u16string path) { MusicHelper::DeleteFile(path); }
void RetailMsg(std::u16string text) { MusicHelper::RetailMsg(text); }

// Both numbers' 16.16 forms, not their integer parts.
int LogicAnd(lua_State *L)
{
    return Guard(L, [L]() -> int {
        const std::int32_t a = platform::script::ToFixed(ToNumber(L, 1));
        const std::int32_t b = platform::script::ToFixed(ToNumber(L, 2));
        platform::script::PushFixed(L, MusicHelper::LogicAnd(a, b));
        return 1;
    });
}

// The width of the whole text on one line in the node's font; a font that does
// not load measures nothing (0).
int GetStringWidth(tavra::GLESText &node, std::u16string text)
{
    tavra::FontResource font;
    font.Load(node.GetFontPath(), node.GetFontName(), node.GetFontSize(), node.GetBold().Get(),
              node.GetItalic().Get(), node.GetUnderline().Get(), node.GetStrikeout().Get());
    if (!font.GetFont())
        return 0;
    platform::gdi::Rect rect{};
    platform::gdi::DrawText(nullptr, font.GetFont().get(), text, rect, platform::gdi::DT_CALCRECT, 0);
    return rect.right;
}

const TypeDeclaration<tavra::GLESText> s_text(AudioManagerModule(), "tavra::GLESText *");

const FunctionBinding s_format(AudioManagerModule(), "MusicHelper_FormatTime", Function<&FormatTime>);
const FunctionBinding s_random(AudioManagerModule(), "MusicHelper_Random", Function<&Random>);
const FunctionBinding s_divide(AudioManagerModule(), "MusicHelper_IntDevide", Function<&IntDevide>);
const FunctionBinding s_and(AudioManagerModule(), "MusicHelper_LogicAnd", &LogicAnd);
const FunctionBinding s_exists(AudioManagerModule(), "MusicHelper_FileExists", Function<&FileExists>);
const FunctionBinding s_delete(AudioManagerModule(), "MusicHelper_DeleteFile", Function<&DeleteFile>);
const FunctionBinding s_retail(AudioManagerModule(), "MusicHelper_RetailMsg", Function<&RetailMsg>);
const FunctionBinding s_width(AudioManagerModule(), "MusicHelper_GetStringWidth", Function<&GetStringWidth>);

} // namespace

} // namespace Trelin::swig
