// tests/platform_sdl/key_table_test.cpp -- the key table: virtual keys by scancode and by the layout's symbols
#include "platform/sdl/sdl_state.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    SDL_Scancode scancode;
    int virtualKey;
};

// The keys the program reads, the ones its neighbours could be mistaken for,
// and keys that must give no code at all.
const KeyCase keyCases[] = {
    {SDL_SCANCODE_A, 'A'},
    {SDL_SCANCODE_F, 'F'},
    {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_R, 'R'},
    {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_F1, VK_F1},
    {SDL_SCANCODE_F2, VK_F1 + 1},
    {SDL_SCANCODE_F4, VK_F4},
    {SDL_SCANCODE_F10, VK_F10},
    {SDL_SCANCODE_F12, VK_F12},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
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
    {"dvorak", SDL_SCANCODE_Q, SDLK_QUOTE, VK_OEM_7},
    {"dvorak", SDL_SCANCODE_Z, SDLK_SEMICOLON, VK_OEM_1},
    {"dvorak", SDL_SCANCODE_2, SDLK_2, '2'},
    {"azerty", SDL_SCANCODE_Q, SDLK_a, 'A'},
    {"azerty", SDL_SCANCODE_SEMICOLON, SDLK_m, 'M'},
    {"azerty", SDL_SCANCODE_M, SDLK_COMMA, VK_OEM_COMMA},
    {"azerty", SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},
    {"azerty", SDL_SCANCODE_2, 0xE9, '2'},  // é
    {"azerty", SDL_SCANCODE_3, SDLK_QUOTEDBL, '3'},
    {"russian", SDL_SCANCODE_F, 0x430, 'F'},  // а
    {"dvorak", SDL_SCANCODE_UP, SDLK_UP, VK_UP},
};

TEST(KeyTable, LetterKeysFollowTheLayoutAndTheDigitRowItsPlace) {
    for (const LayoutCase& key : layoutCases)
        EXPECT_EQ(VirtualKeyOf(key.scancode, key.symbol), key.virtualKey)
            << key.layout << " " << SDL_GetScancodeName(key.scancode);
}

TEST(KeyTable, GivesEveryLetterAndDigitKeyItsCharacterCode) {
    for (int letter = 0; letter < 26; ++letter)
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_A + letter), SDLK_UNKNOWN), 'A' + letter);
    // SDL orders the digit row 1..9 then 0; the keypad likewise.
    for (int digit = 1; digit <= 9; ++digit) {
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_1 + digit - 1), SDLK_UNKNOWN), '0' + digit);
        EXPECT_EQ(VirtualKeyOf((SDL_Scancode)(SDL_SCANCODE_KP_1 + digit - 1), SDLK_UNKNOWN), VK_NUMPAD0 + digit);
    }
}

}  // namespace
