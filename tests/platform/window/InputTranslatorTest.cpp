/*
 * Feeds hand-made SDL mouse, key and text events to an InputTranslator and compares the window
 * messages it appends with the expected ones. Small helpers fill in the event fields a case needs,
 * so no SDL window is opened. Each mouse case gets a fresh translator, while the key and text
 * tests send a whole sequence through one, because the lParam expected for a character follows the
 * key press before it.
 */
#include "platform/window/InputTranslator.h"

#include <gtest/gtest.h>

using namespace platform::window;

namespace {

SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint8 clicks = 1)
{
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = 3;
        event.motion.x = x;
        event.motion.y = y;
        // A motion carries a mask of held buttons, not one button: the default left button makes a
        // drag, and passing 0 makes a plain move.
        event.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : 0;
    } else {
        event.button.windowID = 3;
        event.button.x = x;
        event.button.y = y;
        event.button.button = button;
        event.button.clicks = clicks;
    }
    return event;
}

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = 4;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event Text(const char *utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = 4;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    return event;
}

struct Expected {
    uint32_t window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void ExpectMessages(const std::vector<InputMessage> &actual, std::vector<Expected> expected)
{
    // A failed ASSERT returns from this helper, which keeps the loop from indexing past the end of
    // a shorter result.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].sdlWindowId, expected[i].window) << i;
        EXPECT_EQ(actual[i].message, expected[i].message) << i;
        EXPECT_EQ(actual[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(actual[i].lParam, expected[i].lParam) << i;
    }
}

constexpr LPARAM kDown = 1;
constexpr LPARAM kRepeat = 1 | InputTranslator::kKeyRepeatFlag;
// A release is expected to carry the repeat flag as well, as in Win32, where that bit says the key
// was already down.
constexpr LPARAM kUp = 1 | InputTranslator::kKeyRepeatFlag | InputTranslator::kKeyReleaseFlag;

TEST(InputTranslatorTest, MouseEventsBecomeLeftButtonMessages)
{
    // Points are packed with y in the high 16 bits and x in the low ones: (479, 639) is 0x027F and
    // 0x01DF, so 0x027F01DF. A third quick press is a plain button-down again, not another double
    // click.
    struct Case {
        SDL_Event event;
        std::vector<Expected> expected;
    } cases[] = {
        {Mouse(SDL_MOUSEMOTION, 10, 20, 0), {{3, WM_MOUSEMOVE, 0, 0x0014000A}}},
        {Mouse(SDL_MOUSEMOTION, 479, 639), {{3, WM_MOUSEMOVE, MK_LBUTTON, 0x027F01DF}}},
        {Mouse(SDL_MOUSEMOTION, -3, 700), {{3, WM_MOUSEMOVE, MK_LBUTTON, MakePointParam(-3, 700)}}},
        {Mouse(SDL_MOUSEBUTTONDOWN, 5, 6), {{3, WM_LBUTTONDOWN, MK_LBUTTON, 0x00060005}}},
        {Mouse(SDL_MOUSEBUTTONDOWN, 5, 6, SDL_BUTTON_LEFT, 2), {{3, WM_LBUTTONDBLCLK, MK_LBUTTON, 0x00060005}}},
        {Mouse(SDL_MOUSEBUTTONDOWN, 5, 6, SDL_BUTTON_LEFT, 3), {{3, WM_LBUTTONDOWN, MK_LBUTTON, 0x00060005}}},
        {Mouse(SDL_MOUSEBUTTONUP, 7, 8), {{3, WM_LBUTTONUP, 0, 0x00080007}}},
        {Mouse(SDL_MOUSEBUTTONDOWN, 5, 6, SDL_BUTTON_RIGHT), {}},
    };
    for (const auto &c : cases) {
        InputTranslator translator;
        std::vector<InputMessage> out;
        translator.Translate(c.event, out);
        SCOPED_TRACE(c.event.type);
        ExpectMessages(out, c.expected);
    }
    // A drag can leave the window, so each half must be read back as a signed 16-bit value: -3 is
    // stored as 0xFFFD and must not come back as 65533.
    const LPARAM packed = MakePointParam(-3, 700);
    EXPECT_EQ(PointParamX(packed), -3);
    EXPECT_EQ(PointParamY(packed), 700);
}

TEST(InputTranslatorTest, KeysBecomeKeyMessagesWithVirtualKeyCodes)
{
    // Letters map to the upper-case code, so SDLK_a (97) gives 65. Keypad digits stay distinct
    // from the top row: 96 for keypad 0, 48 for '0'.
    struct Case {
        SDL_Keycode key;
        WPARAM virtualKey;
    } cases[] = {
        {SDLK_RETURN, 13}, {SDLK_SPACE, 32}, {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
        {SDLK_a, 'A'}, {SDLK_z, 'Z'}, {SDLK_0, '0'}, {SDLK_9, '9'}, {SDLK_KP_0, 96}, {SDLK_KP_9, 105},
        {SDLK_F1, 0x70}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8}, {SDLK_HOME, 0x24}, {SDLK_DELETE, 0x2E},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InputTranslator::VirtualKey(c.key), c.virtualKey) << c.key;
    // A key without a mapping gives 0, and Translate adds nothing for it: the Caps Lock press
    // below leaves the list at three messages.
    EXPECT_EQ(InputTranslator::VirtualKey(SDLK_CAPSLOCK), 0u);

    InputTranslator translator;
    std::vector<InputMessage> out;
    translator.Translate(Key(SDL_KEYDOWN, SDLK_UP), out);
    translator.Translate(Key(SDL_KEYDOWN, SDLK_UP, true), out);
    translator.Translate(Key(SDL_KEYUP, SDLK_UP), out);
    translator.Translate(Key(SDL_KEYDOWN, SDLK_CAPSLOCK), out);
    ExpectMessages(out, {{4, WM_KEYDOWN, 38, kDown}, {4, WM_KEYDOWN, 38, kRepeat}, {4, WM_KEYUP, 38, kUp}});
}

TEST(InputTranslatorTest, TextAndControlKeysBecomeCharacters)
{
    // SDL reports typed text apart from the key press, so the letter's WM_CHAR comes from the text
    // event. Return brings no text event here, so its character 13 has to come from the key press
    // itself.
    InputTranslator translator;
    std::vector<InputMessage> out;
    translator.Translate(Key(SDL_KEYDOWN, SDLK_a), out);
    translator.Translate(Text("a"), out);
    translator.Translate(Key(SDL_KEYDOWN, SDLK_a, true), out);
    translator.Translate(Text("a"), out);
    translator.Translate(Key(SDL_KEYDOWN, SDLK_RETURN), out);
    translator.Translate(Text("\xC3\xA9\xF0\x9F\x98\x80"), out); // é and an emoji (two units)
    // The emoji is U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits (0x3D) give 0xD83D
    // and lower ten (0x200) give 0xDE00.
    ExpectMessages(out, {
                            {4, WM_KEYDOWN, 'A', kDown},
                            {4, WM_CHAR, 'a', kDown},
                            {4, WM_KEYDOWN, 'A', kRepeat},
                            {4, WM_CHAR, 'a', kRepeat},
                            {4, WM_KEYDOWN, 13, kDown},
                            {4, WM_CHAR, 13, kDown},
                            {4, WM_CHAR, 0xE9, kDown},
                            {4, WM_CHAR, 0xD83D, kDown},
                            {4, WM_CHAR, 0xDE00, kDown},
                        });
}

} // namespace
