// tests/platform_sdl/key_table_test.cpp -- the key table: virtual keys by scancode and by the layout's symbols
#include "platform/sdl/sdl_state.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    SDL_Scancode scancode;
    int virtualKey;
};

// The keys the program reads, the ones its neighbours could be mistaken for,
// and keys that must give no code at all, with the virtual-key values Windows
// documents for them (not our header's names, so that a wrong value there shows).
const KeyCase keyCases[] = {
    {SDL_SCANCODE_A, 0x41},             // 'A'
    {SDL_SCANCODE_F, 0x46},             // 'F'
    {SDL_SCANCODE_H, 0x48},             // 'H'
    {SDL_SCANCODE_L, 0x4C},             // 'L'
    {SDL_SCANCODE_R, 0x52},             // 'R'
    {SDL_SCANCODE_T, 0x54},             // 'T'
    {SDL_SCANCODE_Z, 0x5A},             // 'Z'
    {SDL_SCANCODE_1, 0x31},             // '1'
    {SDL_SCANCODE_2, 0x32},             // '2'
    {SDL_SCANCODE_3, 0x33},             // '3'
    {SDL_SCANCODE_9, 0x39},             // '9'
    {SDL_SCANCODE_0, 0x30},             // '0'
    {SDL_SCANCODE_KP_1, 0x61},          // VK_NUMPAD1
    {SDL_SCANCODE_KP_3, 0x63},          // VK_NUMPAD3
    {SDL_SCANCODE_KP_9, 0x69},          // VK_NUMPAD9
    {SDL_SCANCODE_KP_0, 0x60},          // VK_NUMPAD0
    {SDL_SCANCODE_KP_PERIOD, 0x6E},     // VK_DECIMAL
    {SDL_SCANCODE_KP_ENTER, 0x0D},      // VK_RETURN
    {SDL_SCANCODE_LEFT, 0x25},          // VK_LEFT
    {SDL_SCANCODE_UP, 0x26},            // VK_UP
    {SDL_SCANCODE_RIGHT, 0x27},         // VK_RIGHT
    {SDL_SCANCODE_DOWN, 0x28},          // VK_DOWN
    {SDL_SCANCODE_PAGEUP, 0x21},        // VK_PRIOR
    {SDL_SCANCODE_PAGEDOWN, 0x22},      // VK_NEXT
    {SDL_SCANCODE_HOME, 0x24},          // VK_HOME
    {SDL_SCANCODE_END, 0x23},           // VK_END
    {SDL_SCANCODE_INSERT, 0x2D},        // VK_INSERT
    {SDL_SCANCODE_DELETE, 0x2E},        // VK_DELETE
    {SDL_SCANCODE_LSHIFT, 0x10},        // VK_SHIFT
    {SDL_SCANCODE_RSHIFT, 0x10},        // VK_SHIFT
    {SDL_SCANCODE_LCTRL, 0x11},         // VK_CONTROL
    {SDL_SCANCODE_RCTRL, 0x11},         // VK_CONTROL
    {SDL_SCANCODE_LALT, 0x12},          // VK_MENU
    {SDL_SCANCODE_RALT, 0x12},          // VK_MENU
    {SDL_SCANCODE_ESCAPE, 0x1B},        // VK_ESCAPE
    {SDL_SCANCODE_F1, 0x70},            // VK_F1
    {SDL_SCANCODE_F2, 0x71},            // VK_F2
    {SDL_SCANCODE_F4, 0x73},            // VK_F4
    {SDL_SCANCODE_F10, 0x79},           // VK_F10
    {SDL_SCANCODE_F12, 0x7B},           // VK_F12
    {SDL_SCANCODE_SPACE, 0x20},         // VK_SPACE
    {SDL_SCANCODE_RETURN, 0x0D},        // VK_RETURN
    {SDL_SCANCODE_TAB, 0x09},           // VK_TAB
    {SDL_SCANCODE_BACKSPACE, 0x08},     // VK_BACK
    {SDL_SCANCODE_SEMICOLON, 0xBA},     // VK_OEM_1
    {SDL_SCANCODE_EQUALS, 0xBB},        // VK_OEM_PLUS
    {SDL_SCANCODE_COMMA, 0xBC},         // VK_OEM_COMMA
    {SDL_SCANCODE_MINUS, 0xBD},         // VK_OEM_MINUS
    {SDL_SCANCODE_PERIOD, 0xBE},        // VK_OEM_PERIOD
    {SDL_SCANCODE_SLASH, 0xBF},         // VK_OEM_2
    {SDL_SCANCODE_GRAVE, 0xC0},         // VK_OEM_3
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},   // VK_OEM_4
    {SDL_SCANCODE_BACKSLASH, 0xDC},     // VK_OEM_5
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},  // VK_OEM_6
    {SDL_SCANCODE_APOSTROPHE, 0xDE},    // VK_OEM_7
    {SDL_SCANCODE_UNKNOWN, 0},
    {SDL_SCANCODE_F13, 0},
    {SDL_SCANCODE_MUTE, 0},
};

TEST(KeyTable, MapsEachScancodeToItsVirtualKey) {
    for (const KeyCase& key : keyCases)
        EXPECT_EQ(VirtualKeyOf(key.scancode, SDLK_UNKNOWN), key.virtualKey) << SDL_GetScancodeName(key.scancode);
}

struct LayoutCase {
    const char* layout;
    SDL_Scancode scancode;  // the key's place
    SDL_Keycode symbol;     // what the layout puts on it
    int virtualKey;
};

// Letters follow the layout, digits and other keys stay by place.
const LayoutCase layoutCases[] = {
    {"us", SDL_SCANCODE_H, SDLK_h, 'H'},
    {"us", SDL_SCANCODE_1, SDLK_1, '1'},
    {"dvorak", SDL_SCANCODE_J, SDLK_h, 'H'},
    {"dvorak", SDL_SCANCODE_P, SDLK_l, 'L'},
    {"dvorak", SDL_SCANCODE_K, SDLK_t, 'T'},
    {"dvorak", SDL_SCANCODE_Y, SDLK_f, 'F'},
    {"dvorak", SDL_SCANCODE_O, SDLK_r, 'R'},
    {"dvorak", SDL_SCANCODE_SEMICOLON, SDLK_s, 'S'},
    {"dvorak", SDL_SCANCODE_Q, SDLK_QUOTE, 0xDE},      // VK_OEM_7
    {"dvorak", SDL_SCANCODE_Z, SDLK_SEMICOLON, 0xBA},  // VK_OEM_1
    {"dvorak", SDL_SCANCODE_2, SDLK_2, '2'},
    {"azerty", SDL_SCANCODE_Q, SDLK_a, 'A'},
    {"azerty", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
    {"azerty", SDL_SCANCODE_M, SDLK_COMMA, 0xBC},  // VK_OEM_COMMA
    {"azerty", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
    {"azerty", SDL_SCANCODE_2, 0xE9, '2'},  // é
    {"azerty", SDL_SCANCODE_3, SDLK_QUOTEDBL, '3'},
    {"russian", SDL_SCANCODE_F, 0x430, 'F'},     // а
    {"dvorak", SDL_SCANCODE_UP, SDLK_UP, 0x26},  // VK_UP
};

TEST(KeyTable, LetterKeysFollowTheLayoutAndTheDigitRowItsPlace) {
    for (const LayoutCase& key : layoutCases)
        EXPECT_EQ(VirtualKeyOf(key.scancode, key.symbol), key.virtualKey)
            << key.layout << " " << SDL_GetScancodeName(key.scancode);
}

TEST(KeyTable, GivesEveryLetterAndDigitKeyItsCharacterCode) {
    // Windows documents VK_NUMPAD0 to VK_NUMPAD9 as 0x60 to 0x69.
    const int documentedNumpad0 = 0x60;
    for (int letter = 0; letter < 26; ++letter)
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_A + letter), SDLK_UNKNOWN), 'A' + letter);
    // SDL orders the digit row 1..9 then 0; the keypad likewise.
    for (int digit = 1; digit <= 9; ++digit) {
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_1 + digit - 1), SDLK_UNKNOWN), '0' + digit);
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_KP_1 + digit - 1), SDLK_UNKNOWN), documentedNumpad0 + digit);
    }
}

}  // namespace
