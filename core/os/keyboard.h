#pragma once

// Key codes: a character code or a special-key code in the low 23 bits, modifier flags above.
// Keys that type a printable character use that character's code (letters in upper case);
// special keys use KEY_SPECIAL plus a small number.

#include "core/string/ustring.h"
#include "core/typedefs.h"

enum Key : uint32_t {
	KEY_NONE = 0,
	KEY_SPECIAL = 0x400000,

	KEY_ESCAPE = KEY_SPECIAL | 0x01,
	KEY_TAB = KEY_SPECIAL | 0x02,
	KEY_BACKTAB = KEY_SPECIAL | 0x03,
	KEY_BACKSPACE = KEY_SPECIAL | 0x04,
	KEY_ENTER = KEY_SPECIAL | 0x05,
	KEY_KP_ENTER = KEY_SPECIAL | 0x06,
	KEY_INSERT = KEY_SPECIAL | 0x07,
	KEY_DELETE = KEY_SPECIAL | 0x08,
	KEY_PAUSE = KEY_SPECIAL | 0x09,
	KEY_PRINT = KEY_SPECIAL | 0x0A,
	KEY_SYSREQ = KEY_SPECIAL | 0x0B,
	KEY_CLEAR = KEY_SPECIAL | 0x0C,
	KEY_HOME = KEY_SPECIAL | 0x0D,
	KEY_END = KEY_SPECIAL | 0x0E,
	KEY_LEFT = KEY_SPECIAL | 0x0F,
	KEY_UP = KEY_SPECIAL | 0x10,
	KEY_RIGHT = KEY_SPECIAL | 0x11,
	KEY_DOWN = KEY_SPECIAL | 0x12,
	KEY_PAGEUP = KEY_SPECIAL | 0x13,
	KEY_PAGEDOWN = KEY_SPECIAL | 0x14,
	KEY_SHIFT = KEY_SPECIAL | 0x15,
	KEY_CTRL = KEY_SPECIAL | 0x16,
	KEY_META = KEY_SPECIAL | 0x17,
	// The command-or-control key is Ctrl on this platform.
	KEY_CMD_OR_CTRL = KEY_CTRL,
	KEY_ALT = KEY_SPECIAL | 0x18,
	KEY_CAPSLOCK = KEY_SPECIAL | 0x19,
	KEY_NUMLOCK = KEY_SPECIAL | 0x1A,
	KEY_SCROLLLOCK = KEY_SPECIAL | 0x1B,
	KEY_F1 = KEY_SPECIAL | 0x1C,
	KEY_F2 = KEY_SPECIAL | 0x1D,
	KEY_F3 = KEY_SPECIAL | 0x1E,
	KEY_F4 = KEY_SPECIAL | 0x1F,
	KEY_F5 = KEY_SPECIAL | 0x20,
	KEY_F6 = KEY_SPECIAL | 0x21,
	KEY_F7 = KEY_SPECIAL | 0x22,
	KEY_F8 = KEY_SPECIAL | 0x23,
	KEY_F9 = KEY_SPECIAL | 0x24,
	KEY_F10 = KEY_SPECIAL | 0x25,
	KEY_F11 = KEY_SPECIAL | 0x26,
	KEY_F12 = KEY_SPECIAL | 0x27,
	KEY_F13 = KEY_SPECIAL | 0x28,
	KEY_F14 = KEY_SPECIAL | 0x29,
	KEY_F15 = KEY_SPECIAL | 0x2A,
	KEY_F16 = KEY_SPECIAL | 0x2B,
	KEY_F17 = KEY_SPECIAL | 0x2C,
	KEY_F18 = KEY_SPECIAL | 0x2D,
	KEY_F19 = KEY_SPECIAL | 0x2E,
	KEY_F20 = KEY_SPECIAL | 0x2F,
	KEY_F21 = KEY_SPECIAL | 0x30,
	KEY_F22 = KEY_SPECIAL | 0x31,
	KEY_F23 = KEY_SPECIAL | 0x32,
	KEY_F24 = KEY_SPECIAL | 0x33,
	KEY_F25 = KEY_SPECIAL | 0x34,
	KEY_F26 = KEY_SPECIAL | 0x35,
	KEY_F27 = KEY_SPECIAL | 0x36,
	KEY_F28 = KEY_SPECIAL | 0x37,
	KEY_F29 = KEY_SPECIAL | 0x38,
	KEY_F30 = KEY_SPECIAL | 0x39,
	KEY_F31 = KEY_SPECIAL | 0x3A,
	KEY_F32 = KEY_SPECIAL | 0x3B,
	KEY_F33 = KEY_SPECIAL | 0x3C,
	KEY_F34 = KEY_SPECIAL | 0x3D,
	KEY_F35 = KEY_SPECIAL | 0x3E,
	KEY_KP_MULTIPLY = KEY_SPECIAL | 0x81,
	KEY_KP_DIVIDE = KEY_SPECIAL | 0x82,
	KEY_KP_SUBTRACT = KEY_SPECIAL | 0x83,
	KEY_KP_PERIOD = KEY_SPECIAL | 0x84,
	KEY_KP_ADD = KEY_SPECIAL | 0x85,
	KEY_KP_0 = KEY_SPECIAL | 0x86,
	KEY_KP_1 = KEY_SPECIAL | 0x87,
	KEY_KP_2 = KEY_SPECIAL | 0x88,
	KEY_KP_3 = KEY_SPECIAL | 0x89,
	KEY_KP_4 = KEY_SPECIAL | 0x8A,
	KEY_KP_5 = KEY_SPECIAL | 0x8B,
	KEY_KP_6 = KEY_SPECIAL | 0x8C,
	KEY_KP_7 = KEY_SPECIAL | 0x8D,
	KEY_KP_8 = KEY_SPECIAL | 0x8E,
	KEY_KP_9 = KEY_SPECIAL | 0x8F,
	KEY_MENU = KEY_SPECIAL | 0x42,
	KEY_HYPER = KEY_SPECIAL | 0x43,
	KEY_HELP = KEY_SPECIAL | 0x45,
	KEY_BACK = KEY_SPECIAL | 0x48,
	KEY_FORWARD = KEY_SPECIAL | 0x49,
	KEY_STOP = KEY_SPECIAL | 0x4A,
	KEY_REFRESH = KEY_SPECIAL | 0x4B,
	KEY_VOLUMEDOWN = KEY_SPECIAL | 0x4C,
	KEY_VOLUMEMUTE = KEY_SPECIAL | 0x4D,
	KEY_VOLUMEUP = KEY_SPECIAL | 0x4E,
	KEY_MEDIAPLAY = KEY_SPECIAL | 0x54,
	KEY_MEDIASTOP = KEY_SPECIAL | 0x55,
	KEY_MEDIAPREVIOUS = KEY_SPECIAL | 0x56,
	KEY_MEDIANEXT = KEY_SPECIAL | 0x57,
	KEY_MEDIARECORD = KEY_SPECIAL | 0x58,
	KEY_HOMEPAGE = KEY_SPECIAL | 0x59,
	KEY_FAVORITES = KEY_SPECIAL | 0x5A,
	KEY_SEARCH = KEY_SPECIAL | 0x5B,
	KEY_STANDBY = KEY_SPECIAL | 0x5C,
	KEY_OPENURL = KEY_SPECIAL | 0x5D,
	KEY_LAUNCHMAIL = KEY_SPECIAL | 0x5E,
	KEY_LAUNCHMEDIA = KEY_SPECIAL | 0x5F,
	KEY_LAUNCH0 = KEY_SPECIAL | 0x60,
	KEY_LAUNCH1 = KEY_SPECIAL | 0x61,
	KEY_LAUNCH2 = KEY_SPECIAL | 0x62,
	KEY_LAUNCH3 = KEY_SPECIAL | 0x63,
	KEY_LAUNCH4 = KEY_SPECIAL | 0x64,
	KEY_LAUNCH5 = KEY_SPECIAL | 0x65,
	KEY_LAUNCH6 = KEY_SPECIAL | 0x66,
	KEY_LAUNCH7 = KEY_SPECIAL | 0x67,
	KEY_LAUNCH8 = KEY_SPECIAL | 0x68,
	KEY_LAUNCH9 = KEY_SPECIAL | 0x69,
	KEY_LAUNCHA = KEY_SPECIAL | 0x6A,
	KEY_LAUNCHB = KEY_SPECIAL | 0x6B,
	KEY_LAUNCHC = KEY_SPECIAL | 0x6C,
	KEY_LAUNCHD = KEY_SPECIAL | 0x6D,
	KEY_LAUNCHE = KEY_SPECIAL | 0x6E,
	KEY_LAUNCHF = KEY_SPECIAL | 0x6F,
	KEY_GLOBE = KEY_SPECIAL | 0x70,
	KEY_KEYBOARD = KEY_SPECIAL | 0x71,
	KEY_JIS_EISU = KEY_SPECIAL | 0x72,
	KEY_JIS_KANA = KEY_SPECIAL | 0x73,
	KEY_UNKNOWN = 0x7FFFFF,

	// Printable keys carry their character code.
	KEY_SPACE = 0x20,
	KEY_EXCLAM = 0x21,
	KEY_QUOTEDBL = 0x22,
	KEY_NUMBERSIGN = 0x23,
	KEY_DOLLAR = 0x24,
	KEY_PERCENT = 0x25,
	KEY_AMPERSAND = 0x26,
	KEY_APOSTROPHE = 0x27,
	KEY_PARENLEFT = 0x28,
	KEY_PARENRIGHT = 0x29,
	KEY_ASTERISK = 0x2A,
	KEY_PLUS = 0x2B,
	KEY_COMMA = 0x2C,
	KEY_MINUS = 0x2D,
	KEY_PERIOD = 0x2E,
	KEY_SLASH = 0x2F,
	KEY_0 = 0x30,
	KEY_1 = 0x31,
	KEY_2 = 0x32,
	KEY_3 = 0x33,
	KEY_4 = 0x34,
	KEY_5 = 0x35,
	KEY_6 = 0x36,
	KEY_7 = 0x37,
	KEY_8 = 0x38,
	KEY_9 = 0x39,
	KEY_COLON = 0x3A,
	KEY_SEMICOLON = 0x3B,
	KEY_LESS = 0x3C,
	KEY_EQUAL = 0x3D,
	KEY_GREATER = 0x3E,
	KEY_QUESTION = 0x3F,
	KEY_AT = 0x40,
	KEY_A = 0x41,
	KEY_B = 0x42,
	KEY_C = 0x43,
	KEY_D = 0x44,
	KEY_E = 0x45,
	KEY_F = 0x46,
	KEY_G = 0x47,
	KEY_H = 0x48,
	KEY_I = 0x49,
	KEY_J = 0x4A,
	KEY_K = 0x4B,
	KEY_L = 0x4C,
	KEY_M = 0x4D,
	KEY_N = 0x4E,
	KEY_O = 0x4F,
	KEY_P = 0x50,
	KEY_Q = 0x51,
	KEY_R = 0x52,
	KEY_S = 0x53,
	KEY_T = 0x54,
	KEY_U = 0x55,
	KEY_V = 0x56,
	KEY_W = 0x57,
	KEY_X = 0x58,
	KEY_Y = 0x59,
	KEY_Z = 0x5A,
	KEY_BRACKETLEFT = 0x5B,
	KEY_BACKSLASH = 0x5C,
	KEY_BRACKETRIGHT = 0x5D,
	KEY_ASCIICIRCUM = 0x5E,
	KEY_UNDERSCORE = 0x5F,
	KEY_QUOTELEFT = 0x60,
	KEY_BRACELEFT = 0x7B,
	KEY_BAR = 0x7C,
	KEY_BRACERIGHT = 0x7D,
	KEY_ASCIITILDE = 0x7E,
	KEY_YEN = 0xA5,
	KEY_SECTION = 0xA7,
};

enum KeyModifierMask : uint32_t {
	KEY_CODE_MASK = 0x7FFFFF,
	KEY_MODIFIER_MASK = 0x7F000000,
	KEY_MASK_CMD_OR_CTRL = 0x1000000,
	KEY_MASK_SHIFT = 0x2000000,
	KEY_MASK_ALT = 0x4000000,
	KEY_MASK_META = 0x8000000,
	KEY_MASK_CTRL = 0x10000000,
	KEY_MASK_KPAD = 0x20000000,
	KEY_MASK_GROUP_SWITCH = 0x40000000,
};

// Keys and masks combine into a `Key`; these keep the combinations typed (and keep C++20 from
// warning about arithmetic between two enumerations).
constexpr Key operator|(Key a, Key b) { return (Key)((uint32_t)a | (uint32_t)b); }
constexpr Key operator|(Key a, KeyModifierMask b) { return (Key)((uint32_t)a | (uint32_t)b); }
constexpr Key operator|(KeyModifierMask a, Key b) { return (Key)((uint32_t)a | (uint32_t)b); }
constexpr KeyModifierMask operator|(KeyModifierMask a, KeyModifierMask b) { return (KeyModifierMask)((uint32_t)a | (uint32_t)b); }
constexpr Key operator&(Key a, Key b) { return (Key)((uint32_t)a & (uint32_t)b); }
constexpr Key operator&(Key a, KeyModifierMask b) { return (Key)((uint32_t)a & (uint32_t)b); }
constexpr Key operator&(KeyModifierMask a, Key b) { return (Key)((uint32_t)a & (uint32_t)b); }
constexpr KeyModifierMask operator&(KeyModifierMask a, KeyModifierMask b) { return (KeyModifierMask)((uint32_t)a & (uint32_t)b); }
constexpr Key &operator|=(Key &a, Key b) { return a = a | b; }
constexpr Key &operator|=(Key &a, KeyModifierMask b) { return a = a | b; }
constexpr Key &operator&=(Key &a, KeyModifierMask b) { return a = a & b; }
constexpr KeyModifierMask operator~(KeyModifierMask a) { return (KeyModifierMask)~(uint32_t)a; }

// Name of the first table entry with this key, or "".
const char *key_name_of(Key p_key);
// Modifier names and the key name joined by "+" (shift, alt, command-or-control, ctrl, meta).
String keycode_get_string(Key p_code);
// The inverse of keycode_get_string; names compare ignoring case, an unknown key name gives 0.
Key key_code_of(const String &p_code);
// Whether the key stands for a typed character rather than a control or navigation key.
bool key_has_character(Key p_key);

int key_name_count();
Key key_code_at(int p_index);
const char *key_name_at(int p_index);

// Helpers for deriving key codes and labels from typed characters.
char32_t clean_unicode(char32_t p_char);
Key keycode_from_char(char32_t p_char, Key p_key);
Key key_label_from_char(char32_t p_char, Key p_key);
