#include "core/core_constants.h"

#include "core/input/input_enums.h"
#include "core/math/layout_enums.h"
#include "core/object/method_bind.h"
#include "core/os/keyboard.h"
#include "core/variant/type_info.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string utf8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

struct ExpectedConstant {
	const char *enum_name;
	const char *name;
	int64_t value;
};

// Every global constant in registration order: the index of a row is the constant's index.
const ExpectedConstant expected_constants[] = {
	{ "Side", "SIDE_LEFT", 0 },
	{ "Side", "SIDE_TOP", 1 },
	{ "Side", "SIDE_RIGHT", 2 },
	{ "Side", "SIDE_BOTTOM", 3 },
	{ "Corner", "CORNER_TOP_LEFT", 0 },
	{ "Corner", "CORNER_TOP_RIGHT", 1 },
	{ "Corner", "CORNER_BOTTOM_RIGHT", 2 },
	{ "Corner", "CORNER_BOTTOM_LEFT", 3 },
	{ "Orientation", "VERTICAL", 1 },
	{ "Orientation", "HORIZONTAL", 0 },
	{ "ClockDirection", "CLOCKWISE", 0 },
	{ "ClockDirection", "COUNTERCLOCKWISE", 1 },
	{ "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_LEFT", 0 },
	{ "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_CENTER", 1 },
	{ "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_RIGHT", 2 },
	{ "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_FILL", 3 },
	{ "VerticalAlignment", "VERTICAL_ALIGNMENT_TOP", 0 },
	{ "VerticalAlignment", "VERTICAL_ALIGNMENT_CENTER", 1 },
	{ "VerticalAlignment", "VERTICAL_ALIGNMENT_BOTTOM", 2 },
	{ "VerticalAlignment", "VERTICAL_ALIGNMENT_FILL", 3 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TOP_TO", 0 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_CENTER_TO", 1 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_BASELINE_TO", 3 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM_TO", 2 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TO_TOP", 0 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TO_CENTER", 4 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TO_BASELINE", 8 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TO_BOTTOM", 12 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TOP", 0 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_CENTER", 5 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM", 14 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_IMAGE_MASK", 3 },
	{ "InlineAlignment", "INLINE_ALIGNMENT_TEXT_MASK", 12 },
	{ "EulerOrder", "EULER_ORDER_XYZ", 0 },
	{ "EulerOrder", "EULER_ORDER_XZY", 1 },
	{ "EulerOrder", "EULER_ORDER_YXZ", 2 },
	{ "EulerOrder", "EULER_ORDER_YZX", 3 },
	{ "EulerOrder", "EULER_ORDER_ZXY", 4 },
	{ "EulerOrder", "EULER_ORDER_ZYX", 5 },
	{ "Key", "KEY_NONE", 0 },
	{ "Key", "KEY_SPECIAL", 0x400000 },
	{ "Key", "KEY_ESCAPE", 0x400001 },
	{ "Key", "KEY_TAB", 0x400002 },
	{ "Key", "KEY_BACKTAB", 0x400003 },
	{ "Key", "KEY_BACKSPACE", 0x400004 },
	{ "Key", "KEY_ENTER", 0x400005 },
	{ "Key", "KEY_KP_ENTER", 0x400006 },
	{ "Key", "KEY_INSERT", 0x400007 },
	{ "Key", "KEY_DELETE", 0x400008 },
	{ "Key", "KEY_PAUSE", 0x400009 },
	{ "Key", "KEY_PRINT", 0x40000A },
	{ "Key", "KEY_SYSREQ", 0x40000B },
	{ "Key", "KEY_CLEAR", 0x40000C },
	{ "Key", "KEY_HOME", 0x40000D },
	{ "Key", "KEY_END", 0x40000E },
	{ "Key", "KEY_LEFT", 0x40000F },
	{ "Key", "KEY_UP", 0x400010 },
	{ "Key", "KEY_RIGHT", 0x400011 },
	{ "Key", "KEY_DOWN", 0x400012 },
	{ "Key", "KEY_PAGEUP", 0x400013 },
	{ "Key", "KEY_PAGEDOWN", 0x400014 },
	{ "Key", "KEY_SHIFT", 0x400015 },
	{ "Key", "KEY_CTRL", 0x400016 },
	{ "Key", "KEY_META", 0x400017 },
	{ "Key", "KEY_ALT", 0x400018 },
	{ "Key", "KEY_CAPSLOCK", 0x400019 },
	{ "Key", "KEY_NUMLOCK", 0x40001A },
	{ "Key", "KEY_SCROLLLOCK", 0x40001B },
	{ "Key", "KEY_F1", 0x40001C },
	{ "Key", "KEY_F2", 0x40001D },
	{ "Key", "KEY_F3", 0x40001E },
	{ "Key", "KEY_F4", 0x40001F },
	{ "Key", "KEY_F5", 0x400020 },
	{ "Key", "KEY_F6", 0x400021 },
	{ "Key", "KEY_F7", 0x400022 },
	{ "Key", "KEY_F8", 0x400023 },
	{ "Key", "KEY_F9", 0x400024 },
	{ "Key", "KEY_F10", 0x400025 },
	{ "Key", "KEY_F11", 0x400026 },
	{ "Key", "KEY_F12", 0x400027 },
	{ "Key", "KEY_F13", 0x400028 },
	{ "Key", "KEY_F14", 0x400029 },
	{ "Key", "KEY_F15", 0x40002A },
	{ "Key", "KEY_F16", 0x40002B },
	{ "Key", "KEY_F17", 0x40002C },
	{ "Key", "KEY_F18", 0x40002D },
	{ "Key", "KEY_F19", 0x40002E },
	{ "Key", "KEY_F20", 0x40002F },
	{ "Key", "KEY_F21", 0x400030 },
	{ "Key", "KEY_F22", 0x400031 },
	{ "Key", "KEY_F23", 0x400032 },
	{ "Key", "KEY_F24", 0x400033 },
	{ "Key", "KEY_F25", 0x400034 },
	{ "Key", "KEY_F26", 0x400035 },
	{ "Key", "KEY_F27", 0x400036 },
	{ "Key", "KEY_F28", 0x400037 },
	{ "Key", "KEY_F29", 0x400038 },
	{ "Key", "KEY_F30", 0x400039 },
	{ "Key", "KEY_F31", 0x40003A },
	{ "Key", "KEY_F32", 0x40003B },
	{ "Key", "KEY_F33", 0x40003C },
	{ "Key", "KEY_F34", 0x40003D },
	{ "Key", "KEY_F35", 0x40003E },
	{ "Key", "KEY_KP_MULTIPLY", 0x400081 },
	{ "Key", "KEY_KP_DIVIDE", 0x400082 },
	{ "Key", "KEY_KP_SUBTRACT", 0x400083 },
	{ "Key", "KEY_KP_PERIOD", 0x400084 },
	{ "Key", "KEY_KP_ADD", 0x400085 },
	{ "Key", "KEY_KP_0", 0x400086 },
	{ "Key", "KEY_KP_1", 0x400087 },
	{ "Key", "KEY_KP_2", 0x400088 },
	{ "Key", "KEY_KP_3", 0x400089 },
	{ "Key", "KEY_KP_4", 0x40008A },
	{ "Key", "KEY_KP_5", 0x40008B },
	{ "Key", "KEY_KP_6", 0x40008C },
	{ "Key", "KEY_KP_7", 0x40008D },
	{ "Key", "KEY_KP_8", 0x40008E },
	{ "Key", "KEY_KP_9", 0x40008F },
	{ "Key", "KEY_MENU", 0x400042 },
	{ "Key", "KEY_HYPER", 0x400043 },
	{ "Key", "KEY_HELP", 0x400045 },
	{ "Key", "KEY_BACK", 0x400048 },
	{ "Key", "KEY_FORWARD", 0x400049 },
	{ "Key", "KEY_STOP", 0x40004A },
	{ "Key", "KEY_REFRESH", 0x40004B },
	{ "Key", "KEY_VOLUMEDOWN", 0x40004C },
	{ "Key", "KEY_VOLUMEMUTE", 0x40004D },
	{ "Key", "KEY_VOLUMEUP", 0x40004E },
	{ "Key", "KEY_MEDIAPLAY", 0x400054 },
	{ "Key", "KEY_MEDIASTOP", 0x400055 },
	{ "Key", "KEY_MEDIAPREVIOUS", 0x400056 },
	{ "Key", "KEY_MEDIANEXT", 0x400057 },
	{ "Key", "KEY_MEDIARECORD", 0x400058 },
	{ "Key", "KEY_HOMEPAGE", 0x400059 },
	{ "Key", "KEY_FAVORITES", 0x40005A },
	{ "Key", "KEY_SEARCH", 0x40005B },
	{ "Key", "KEY_STANDBY", 0x40005C },
	{ "Key", "KEY_OPENURL", 0x40005D },
	{ "Key", "KEY_LAUNCHMAIL", 0x40005E },
	{ "Key", "KEY_LAUNCHMEDIA", 0x40005F },
	{ "Key", "KEY_LAUNCH0", 0x400060 },
	{ "Key", "KEY_LAUNCH1", 0x400061 },
	{ "Key", "KEY_LAUNCH2", 0x400062 },
	{ "Key", "KEY_LAUNCH3", 0x400063 },
	{ "Key", "KEY_LAUNCH4", 0x400064 },
	{ "Key", "KEY_LAUNCH5", 0x400065 },
	{ "Key", "KEY_LAUNCH6", 0x400066 },
	{ "Key", "KEY_LAUNCH7", 0x400067 },
	{ "Key", "KEY_LAUNCH8", 0x400068 },
	{ "Key", "KEY_LAUNCH9", 0x400069 },
	{ "Key", "KEY_LAUNCHA", 0x40006A },
	{ "Key", "KEY_LAUNCHB", 0x40006B },
	{ "Key", "KEY_LAUNCHC", 0x40006C },
	{ "Key", "KEY_LAUNCHD", 0x40006D },
	{ "Key", "KEY_LAUNCHE", 0x40006E },
	{ "Key", "KEY_LAUNCHF", 0x40006F },
	{ "Key", "KEY_GLOBE", 0x400070 },
	{ "Key", "KEY_KEYBOARD", 0x400071 },
	{ "Key", "KEY_JIS_EISU", 0x400072 },
	{ "Key", "KEY_JIS_KANA", 0x400073 },
	{ "Key", "KEY_UNKNOWN", 0x7FFFFF },
	{ "Key", "KEY_SPACE", 32 },
	{ "Key", "KEY_EXCLAM", 33 },
	{ "Key", "KEY_QUOTEDBL", 34 },
	{ "Key", "KEY_NUMBERSIGN", 35 },
	{ "Key", "KEY_DOLLAR", 36 },
	{ "Key", "KEY_PERCENT", 37 },
	{ "Key", "KEY_AMPERSAND", 38 },
	{ "Key", "KEY_APOSTROPHE", 39 },
	{ "Key", "KEY_PARENLEFT", 40 },
	{ "Key", "KEY_PARENRIGHT", 41 },
	{ "Key", "KEY_ASTERISK", 42 },
	{ "Key", "KEY_PLUS", 43 },
	{ "Key", "KEY_COMMA", 44 },
	{ "Key", "KEY_MINUS", 45 },
	{ "Key", "KEY_PERIOD", 46 },
	{ "Key", "KEY_SLASH", 47 },
	{ "Key", "KEY_0", 48 },
	{ "Key", "KEY_1", 49 },
	{ "Key", "KEY_2", 50 },
	{ "Key", "KEY_3", 51 },
	{ "Key", "KEY_4", 52 },
	{ "Key", "KEY_5", 53 },
	{ "Key", "KEY_6", 54 },
	{ "Key", "KEY_7", 55 },
	{ "Key", "KEY_8", 56 },
	{ "Key", "KEY_9", 57 },
	{ "Key", "KEY_COLON", 58 },
	{ "Key", "KEY_SEMICOLON", 59 },
	{ "Key", "KEY_LESS", 60 },
	{ "Key", "KEY_EQUAL", 61 },
	{ "Key", "KEY_GREATER", 62 },
	{ "Key", "KEY_QUESTION", 63 },
	{ "Key", "KEY_AT", 64 },
	{ "Key", "KEY_A", 65 },
	{ "Key", "KEY_B", 66 },
	{ "Key", "KEY_C", 67 },
	{ "Key", "KEY_D", 68 },
	{ "Key", "KEY_E", 69 },
	{ "Key", "KEY_F", 70 },
	{ "Key", "KEY_G", 71 },
	{ "Key", "KEY_H", 72 },
	{ "Key", "KEY_I", 73 },
	{ "Key", "KEY_J", 74 },
	{ "Key", "KEY_K", 75 },
	{ "Key", "KEY_L", 76 },
	{ "Key", "KEY_M", 77 },
	{ "Key", "KEY_N", 78 },
	{ "Key", "KEY_O", 79 },
	{ "Key", "KEY_P", 80 },
	{ "Key", "KEY_Q", 81 },
	{ "Key", "KEY_R", 82 },
	{ "Key", "KEY_S", 83 },
	{ "Key", "KEY_T", 84 },
	{ "Key", "KEY_U", 85 },
	{ "Key", "KEY_V", 86 },
	{ "Key", "KEY_W", 87 },
	{ "Key", "KEY_X", 88 },
	{ "Key", "KEY_Y", 89 },
	{ "Key", "KEY_Z", 90 },
	{ "Key", "KEY_BRACKETLEFT", 91 },
	{ "Key", "KEY_BACKSLASH", 92 },
	{ "Key", "KEY_BRACKETRIGHT", 93 },
	{ "Key", "KEY_ASCIICIRCUM", 94 },
	{ "Key", "KEY_UNDERSCORE", 95 },
	{ "Key", "KEY_QUOTELEFT", 96 },
	{ "Key", "KEY_BRACELEFT", 123 },
	{ "Key", "KEY_BAR", 124 },
	{ "Key", "KEY_BRACERIGHT", 125 },
	{ "Key", "KEY_ASCIITILDE", 126 },
	{ "Key", "KEY_YEN", 165 },
	{ "Key", "KEY_SECTION", 167 },
	{ "KeyModifierMask", "KEY_CODE_MASK", 0x7FFFFF },
	{ "KeyModifierMask", "KEY_MODIFIER_MASK", 0x7F000000 },
	{ "KeyModifierMask", "KEY_MASK_CMD_OR_CTRL", 0x1000000 },
	{ "KeyModifierMask", "KEY_MASK_SHIFT", 0x2000000 },
	{ "KeyModifierMask", "KEY_MASK_ALT", 0x4000000 },
	{ "KeyModifierMask", "KEY_MASK_META", 0x8000000 },
	{ "KeyModifierMask", "KEY_MASK_CTRL", 0x10000000 },
	{ "KeyModifierMask", "KEY_MASK_KPAD", 0x20000000 },
	{ "KeyModifierMask", "KEY_MASK_GROUP_SWITCH", 0x40000000 },
	{ "KeyLocation", "KEY_LOCATION_UNSPECIFIED", 0 },
	{ "KeyLocation", "KEY_LOCATION_LEFT", 1 },
	{ "KeyLocation", "KEY_LOCATION_RIGHT", 2 },
	{ "MouseButton", "MOUSE_BUTTON_NONE", 0 },
	{ "MouseButton", "MOUSE_BUTTON_LEFT", 1 },
	{ "MouseButton", "MOUSE_BUTTON_RIGHT", 2 },
	{ "MouseButton", "MOUSE_BUTTON_MIDDLE", 3 },
	{ "MouseButton", "MOUSE_BUTTON_WHEEL_UP", 4 },
	{ "MouseButton", "MOUSE_BUTTON_WHEEL_DOWN", 5 },
	{ "MouseButton", "MOUSE_BUTTON_WHEEL_LEFT", 6 },
	{ "MouseButton", "MOUSE_BUTTON_WHEEL_RIGHT", 7 },
	{ "MouseButton", "MOUSE_BUTTON_XBUTTON1", 8 },
	{ "MouseButton", "MOUSE_BUTTON_XBUTTON2", 9 },
	{ "MouseButtonMask", "MOUSE_BUTTON_MASK_LEFT", 1 },
	{ "MouseButtonMask", "MOUSE_BUTTON_MASK_RIGHT", 2 },
	{ "MouseButtonMask", "MOUSE_BUTTON_MASK_MIDDLE", 4 },
	{ "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128 },
	{ "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON2", 0x100 },
	{ "JoyButton", "JOY_BUTTON_INVALID", -1 },
	{ "JoyButton", "JOY_BUTTON_A", 0 },
	{ "JoyButton", "JOY_BUTTON_B", 1 },
	{ "JoyButton", "JOY_BUTTON_X", 2 },
	{ "JoyButton", "JOY_BUTTON_Y", 3 },
	{ "JoyButton", "JOY_BUTTON_BACK", 4 },
	{ "JoyButton", "JOY_BUTTON_GUIDE", 5 },
	{ "JoyButton", "JOY_BUTTON_START", 6 },
	{ "JoyButton", "JOY_BUTTON_LEFT_STICK", 7 },
	{ "JoyButton", "JOY_BUTTON_RIGHT_STICK", 8 },
	{ "JoyButton", "JOY_BUTTON_LEFT_SHOULDER", 9 },
	{ "JoyButton", "JOY_BUTTON_RIGHT_SHOULDER", 10 },
	{ "JoyButton", "JOY_BUTTON_DPAD_UP", 11 },
	{ "JoyButton", "JOY_BUTTON_DPAD_DOWN", 12 },
	{ "JoyButton", "JOY_BUTTON_DPAD_LEFT", 13 },
	{ "JoyButton", "JOY_BUTTON_DPAD_RIGHT", 14 },
	{ "JoyButton", "JOY_BUTTON_MISC1", 15 },
	{ "JoyButton", "JOY_BUTTON_PADDLE1", 16 },
	{ "JoyButton", "JOY_BUTTON_PADDLE2", 17 },
	{ "JoyButton", "JOY_BUTTON_PADDLE3", 18 },
	{ "JoyButton", "JOY_BUTTON_PADDLE4", 19 },
	{ "JoyButton", "JOY_BUTTON_TOUCHPAD", 20 },
	{ "JoyButton", "JOY_BUTTON_SDL_MAX", 21 },
	{ "JoyButton", "JOY_BUTTON_MAX", 128 },
	{ "JoyAxis", "JOY_AXIS_INVALID", -1 },
	{ "JoyAxis", "JOY_AXIS_LEFT_X", 0 },
	{ "JoyAxis", "JOY_AXIS_LEFT_Y", 1 },
	{ "JoyAxis", "JOY_AXIS_RIGHT_X", 2 },
	{ "JoyAxis", "JOY_AXIS_RIGHT_Y", 3 },
	{ "JoyAxis", "JOY_AXIS_TRIGGER_LEFT", 4 },
	{ "JoyAxis", "JOY_AXIS_TRIGGER_RIGHT", 5 },
	{ "JoyAxis", "JOY_AXIS_SDL_MAX", 6 },
	{ "JoyAxis", "JOY_AXIS_MAX", 10 },
	{ "MIDIMessage", "MIDI_MESSAGE_NONE", 0 },
	{ "MIDIMessage", "MIDI_MESSAGE_NOTE_OFF", 8 },
	{ "MIDIMessage", "MIDI_MESSAGE_NOTE_ON", 9 },
	{ "MIDIMessage", "MIDI_MESSAGE_AFTERTOUCH", 10 },
	{ "MIDIMessage", "MIDI_MESSAGE_CONTROL_CHANGE", 11 },
	{ "MIDIMessage", "MIDI_MESSAGE_PROGRAM_CHANGE", 12 },
	{ "MIDIMessage", "MIDI_MESSAGE_CHANNEL_PRESSURE", 13 },
	{ "MIDIMessage", "MIDI_MESSAGE_PITCH_BEND", 14 },
	{ "MIDIMessage", "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 240 },
	{ "MIDIMessage", "MIDI_MESSAGE_QUARTER_FRAME", 241 },
	{ "MIDIMessage", "MIDI_MESSAGE_SONG_POSITION_POINTER", 242 },
	{ "MIDIMessage", "MIDI_MESSAGE_SONG_SELECT", 243 },
	{ "MIDIMessage", "MIDI_MESSAGE_TUNE_REQUEST", 246 },
	{ "MIDIMessage", "MIDI_MESSAGE_TIMING_CLOCK", 248 },
	{ "MIDIMessage", "MIDI_MESSAGE_START", 250 },
	{ "MIDIMessage", "MIDI_MESSAGE_CONTINUE", 251 },
	{ "MIDIMessage", "MIDI_MESSAGE_STOP", 252 },
	{ "MIDIMessage", "MIDI_MESSAGE_ACTIVE_SENSING", 254 },
	{ "MIDIMessage", "MIDI_MESSAGE_SYSTEM_RESET", 255 },
	{ "Error", "OK", 0 },
	{ "Error", "FAILED", 1 },
	{ "Error", "ERR_UNAVAILABLE", 2 },
	{ "Error", "ERR_UNCONFIGURED", 3 },
	{ "Error", "ERR_UNAUTHORIZED", 4 },
	{ "Error", "ERR_PARAMETER_RANGE_ERROR", 5 },
	{ "Error", "ERR_OUT_OF_MEMORY", 6 },
	{ "Error", "ERR_FILE_NOT_FOUND", 7 },
	{ "Error", "ERR_FILE_BAD_DRIVE", 8 },
	{ "Error", "ERR_FILE_BAD_PATH", 9 },
	{ "Error", "ERR_FILE_NO_PERMISSION", 10 },
	{ "Error", "ERR_FILE_ALREADY_IN_USE", 11 },
	{ "Error", "ERR_FILE_CANT_OPEN", 12 },
	{ "Error", "ERR_FILE_CANT_WRITE", 13 },
	{ "Error", "ERR_FILE_CANT_READ", 14 },
	{ "Error", "ERR_FILE_UNRECOGNIZED", 15 },
	{ "Error", "ERR_FILE_CORRUPT", 16 },
	{ "Error", "ERR_FILE_MISSING_DEPENDENCIES", 17 },
	{ "Error", "ERR_FILE_EOF", 18 },
	{ "Error", "ERR_CANT_OPEN", 19 },
	{ "Error", "ERR_CANT_CREATE", 20 },
	{ "Error", "ERR_QUERY_FAILED", 21 },
	{ "Error", "ERR_ALREADY_IN_USE", 22 },
	{ "Error", "ERR_LOCKED", 23 },
	{ "Error", "ERR_TIMEOUT", 24 },
	{ "Error", "ERR_CANT_CONNECT", 25 },
	{ "Error", "ERR_CANT_RESOLVE", 26 },
	{ "Error", "ERR_CONNECTION_ERROR", 27 },
	{ "Error", "ERR_CANT_ACQUIRE_RESOURCE", 28 },
	{ "Error", "ERR_CANT_FORK", 29 },
	{ "Error", "ERR_INVALID_DATA", 30 },
	{ "Error", "ERR_INVALID_PARAMETER", 31 },
	{ "Error", "ERR_ALREADY_EXISTS", 32 },
	{ "Error", "ERR_DOES_NOT_EXIST", 33 },
	{ "Error", "ERR_DATABASE_CANT_READ", 34 },
	{ "Error", "ERR_DATABASE_CANT_WRITE", 35 },
	{ "Error", "ERR_COMPILATION_FAILED", 36 },
	{ "Error", "ERR_METHOD_NOT_FOUND", 37 },
	{ "Error", "ERR_LINK_FAILED", 38 },
	{ "Error", "ERR_SCRIPT_FAILED", 39 },
	{ "Error", "ERR_CYCLIC_LINK", 40 },
	{ "Error", "ERR_INVALID_DECLARATION", 41 },
	{ "Error", "ERR_DUPLICATE_SYMBOL", 42 },
	{ "Error", "ERR_PARSE_ERROR", 43 },
	{ "Error", "ERR_BUSY", 44 },
	{ "Error", "ERR_SKIP", 45 },
	{ "Error", "ERR_HELP", 46 },
	{ "Error", "ERR_BUG", 47 },
	{ "Error", "ERR_PRINTER_ON_FIRE", 48 },
	{ "PropertyHint", "PROPERTY_HINT_NONE", 0 },
	{ "PropertyHint", "PROPERTY_HINT_RANGE", 1 },
	{ "PropertyHint", "PROPERTY_HINT_ENUM", 2 },
	{ "PropertyHint", "PROPERTY_HINT_ENUM_SUGGESTION", 3 },
	{ "PropertyHint", "PROPERTY_HINT_EXP_EASING", 4 },
	{ "PropertyHint", "PROPERTY_HINT_LINK", 5 },
	{ "PropertyHint", "PROPERTY_HINT_FLAGS", 6 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_2D_RENDER", 7 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_2D_PHYSICS", 8 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_2D_NAVIGATION", 9 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_3D_RENDER", 10 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_3D_PHYSICS", 11 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_3D_NAVIGATION", 12 },
	{ "PropertyHint", "PROPERTY_HINT_LAYERS_AVOIDANCE", 37 },
	{ "PropertyHint", "PROPERTY_HINT_FILE", 13 },
	{ "PropertyHint", "PROPERTY_HINT_DIR", 14 },
	{ "PropertyHint", "PROPERTY_HINT_GLOBAL_FILE", 15 },
	{ "PropertyHint", "PROPERTY_HINT_GLOBAL_DIR", 16 },
	{ "PropertyHint", "PROPERTY_HINT_RESOURCE_TYPE", 17 },
	{ "PropertyHint", "PROPERTY_HINT_MULTILINE_TEXT", 18 },
	{ "PropertyHint", "PROPERTY_HINT_EXPRESSION", 19 },
	{ "PropertyHint", "PROPERTY_HINT_PLACEHOLDER_TEXT", 20 },
	{ "PropertyHint", "PROPERTY_HINT_COLOR_NO_ALPHA", 21 },
	{ "PropertyHint", "PROPERTY_HINT_OBJECT_ID", 22 },
	{ "PropertyHint", "PROPERTY_HINT_TYPE_STRING", 23 },
	{ "PropertyHint", "PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE", 24 },
	{ "PropertyHint", "PROPERTY_HINT_OBJECT_TOO_BIG", 25 },
	{ "PropertyHint", "PROPERTY_HINT_NODE_PATH_VALID_TYPES", 26 },
	{ "PropertyHint", "PROPERTY_HINT_SAVE_FILE", 27 },
	{ "PropertyHint", "PROPERTY_HINT_GLOBAL_SAVE_FILE", 28 },
	{ "PropertyHint", "PROPERTY_HINT_INT_IS_OBJECTID", 29 },
	{ "PropertyHint", "PROPERTY_HINT_INT_IS_POINTER", 30 },
	{ "PropertyHint", "PROPERTY_HINT_ARRAY_TYPE", 31 },
	{ "PropertyHint", "PROPERTY_HINT_DICTIONARY_TYPE", 38 },
	{ "PropertyHint", "PROPERTY_HINT_LOCALE_ID", 32 },
	{ "PropertyHint", "PROPERTY_HINT_LOCALIZABLE_STRING", 33 },
	{ "PropertyHint", "PROPERTY_HINT_NODE_TYPE", 34 },
	{ "PropertyHint", "PROPERTY_HINT_HIDE_QUATERNION_EDIT", 35 },
	{ "PropertyHint", "PROPERTY_HINT_PASSWORD", 36 },
	{ "PropertyHint", "PROPERTY_HINT_TOOL_BUTTON", 39 },
	{ "PropertyHint", "PROPERTY_HINT_ONESHOT", 40 },
	{ "PropertyHint", "PROPERTY_HINT_GROUP_ENABLE", 42 },
	{ "PropertyHint", "PROPERTY_HINT_INPUT_NAME", 43 },
	{ "PropertyHint", "PROPERTY_HINT_FILE_PATH", 44 },
	{ "PropertyHint", "PROPERTY_HINT_MAX", 45 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NONE", 0 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_STORAGE", 2 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR", 4 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_INTERNAL", 8 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_CHECKABLE", 16 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_CHECKED", 32 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_GROUP", 64 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_CATEGORY", 128 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_SUBGROUP", 0x100 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_BITFIELD", 0x200 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NO_INSTANCE_STATE", 0x400 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_RESTART_IF_CHANGED", 0x800 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_VARIABLE", 0x1000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_STORE_IF_NULL", 0x2000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED", 0x4000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE", 0x8000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_ENUM", 0x10000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NIL_IS_VARIANT", 0x20000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_ARRAY", 0x40000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_ALWAYS_DUPLICATE", 0x80000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NEVER_DUPLICATE", 0x100000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_HIGH_END_GFX", 0x200000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT", 0x400000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT", 0x800000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_KEYING_INCREMENTS", 0x1000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_DEFERRED_SET_RESOURCE", 0x2000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT", 0x4000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_BASIC_SETTING", 0x8000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_READ_ONLY", 0x10000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_SECRET", 0x20000000 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_DEFAULT", 6 },
	{ "PropertyUsageFlags", "PROPERTY_USAGE_NO_EDITOR", 2 },
	{ "MethodFlags", "METHOD_FLAG_NORMAL", 1 },
	{ "MethodFlags", "METHOD_FLAG_EDITOR", 2 },
	{ "MethodFlags", "METHOD_FLAG_CONST", 4 },
	{ "MethodFlags", "METHOD_FLAG_VIRTUAL", 8 },
	{ "MethodFlags", "METHOD_FLAG_VARARG", 16 },
	{ "MethodFlags", "METHOD_FLAG_STATIC", 32 },
	{ "MethodFlags", "METHOD_FLAG_OBJECT_CORE", 64 },
	{ "MethodFlags", "METHOD_FLAG_VIRTUAL_REQUIRED", 128 },
	{ "MethodFlags", "METHOD_FLAGS_DEFAULT", 1 },
	{ "Variant.Type", "TYPE_NIL", 0 },
	{ "Variant.Type", "TYPE_BOOL", 1 },
	{ "Variant.Type", "TYPE_INT", 2 },
	{ "Variant.Type", "TYPE_FLOAT", 3 },
	{ "Variant.Type", "TYPE_STRING", 4 },
	{ "Variant.Type", "TYPE_VECTOR2", 5 },
	{ "Variant.Type", "TYPE_VECTOR2I", 6 },
	{ "Variant.Type", "TYPE_RECT2", 7 },
	{ "Variant.Type", "TYPE_RECT2I", 8 },
	{ "Variant.Type", "TYPE_VECTOR3", 9 },
	{ "Variant.Type", "TYPE_VECTOR3I", 10 },
	{ "Variant.Type", "TYPE_TRANSFORM2D", 11 },
	{ "Variant.Type", "TYPE_VECTOR4", 12 },
	{ "Variant.Type", "TYPE_VECTOR4I", 13 },
	{ "Variant.Type", "TYPE_PLANE", 14 },
	{ "Variant.Type", "TYPE_QUATERNION", 15 },
	{ "Variant.Type", "TYPE_AABB", 16 },
	{ "Variant.Type", "TYPE_BASIS", 17 },
	{ "Variant.Type", "TYPE_TRANSFORM3D", 18 },
	{ "Variant.Type", "TYPE_PROJECTION", 19 },
	{ "Variant.Type", "TYPE_COLOR", 20 },
	{ "Variant.Type", "TYPE_STRING_NAME", 21 },
	{ "Variant.Type", "TYPE_NODE_PATH", 22 },
	{ "Variant.Type", "TYPE_RID", 23 },
	{ "Variant.Type", "TYPE_OBJECT", 24 },
	{ "Variant.Type", "TYPE_CALLABLE", 25 },
	{ "Variant.Type", "TYPE_SIGNAL", 26 },
	{ "Variant.Type", "TYPE_DICTIONARY", 27 },
	{ "Variant.Type", "TYPE_ARRAY", 28 },
	{ "Variant.Type", "TYPE_PACKED_BYTE_ARRAY", 29 },
	{ "Variant.Type", "TYPE_PACKED_INT32_ARRAY", 30 },
	{ "Variant.Type", "TYPE_PACKED_INT64_ARRAY", 31 },
	{ "Variant.Type", "TYPE_PACKED_FLOAT32_ARRAY", 32 },
	{ "Variant.Type", "TYPE_PACKED_FLOAT64_ARRAY", 33 },
	{ "Variant.Type", "TYPE_PACKED_STRING_ARRAY", 34 },
	{ "Variant.Type", "TYPE_PACKED_VECTOR2_ARRAY", 35 },
	{ "Variant.Type", "TYPE_PACKED_VECTOR3_ARRAY", 36 },
	{ "Variant.Type", "TYPE_PACKED_COLOR_ARRAY", 37 },
	{ "Variant.Type", "TYPE_PACKED_VECTOR4_ARRAY", 38 },
	{ "Variant.Type", "TYPE_MAX", 39 },
	{ "Variant.Operator", "OP_EQUAL", 0 },
	{ "Variant.Operator", "OP_NOT_EQUAL", 1 },
	{ "Variant.Operator", "OP_LESS", 2 },
	{ "Variant.Operator", "OP_LESS_EQUAL", 3 },
	{ "Variant.Operator", "OP_GREATER", 4 },
	{ "Variant.Operator", "OP_GREATER_EQUAL", 5 },
	{ "Variant.Operator", "OP_ADD", 6 },
	{ "Variant.Operator", "OP_SUBTRACT", 7 },
	{ "Variant.Operator", "OP_MULTIPLY", 8 },
	{ "Variant.Operator", "OP_DIVIDE", 9 },
	{ "Variant.Operator", "OP_NEGATE", 10 },
	{ "Variant.Operator", "OP_POSITIVE", 11 },
	{ "Variant.Operator", "OP_MODULE", 12 },
	{ "Variant.Operator", "OP_POWER", 13 },
	{ "Variant.Operator", "OP_SHIFT_LEFT", 14 },
	{ "Variant.Operator", "OP_SHIFT_RIGHT", 15 },
	{ "Variant.Operator", "OP_BIT_AND", 16 },
	{ "Variant.Operator", "OP_BIT_OR", 17 },
	{ "Variant.Operator", "OP_BIT_XOR", 18 },
	{ "Variant.Operator", "OP_BIT_NEGATE", 19 },
	{ "Variant.Operator", "OP_AND", 20 },
	{ "Variant.Operator", "OP_OR", 21 },
	{ "Variant.Operator", "OP_XOR", 22 },
	{ "Variant.Operator", "OP_NOT", 23 },
	{ "Variant.Operator", "OP_IN", 24 },
	{ "Variant.Operator", "OP_MAX", 25 },
};
constexpr int expected_count = (int)(sizeof(expected_constants) / sizeof(expected_constants[0]));

// Each test starts from a freshly filled registry and leaves it empty.
class CoreConstantsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_EQ(CoreConstants::get_global_constant_count(), 0);
		CoreConstants::register_global_constants();
	}
	void TearDown() override { CoreConstants::unregister_global_constants(); }

	static HashMap<StringName, int64_t> enum_values(const char *p_enum) {
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName(p_enum), &values);
		return values;
	}

	static int64_t value_of(const char *p_name) {
		return CoreConstants::get_global_constant_value(CoreConstants::get_global_constant_index(StringName(p_name)));
	}
};

TEST_F(CoreConstantsTest, EveryConstantHasItsIndexEnumNameAndValue) {
	ASSERT_EQ(expected_count, 512);
	ASSERT_EQ(CoreConstants::get_global_constant_count(), expected_count);
	for (int i = 0; i < expected_count; i++) {
		const ExpectedConstant &e = expected_constants[i];
		SCOPED_TRACE(e.name);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(i), e.name);
		EXPECT_EQ(utf8(CoreConstants::get_global_constant_enum(i)), e.enum_name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(i), e.value);
		EXPECT_TRUE(CoreConstants::is_global_constant(StringName(e.name)));
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName(e.name)), i);
	}
}

TEST_F(CoreConstantsTest, EnumerationsHaveTheirCountsAndFirstIndices) {
	struct Case {
		const char *name;
		int count;
		int first_index;
	};
	const Case cases[] = {
		{ "Side", 4, 0 },
		{ "Corner", 4, 4 },
		{ "Orientation", 2, 8 },
		{ "ClockDirection", 2, 10 },
		{ "HorizontalAlignment", 4, 12 },
		{ "VerticalAlignment", 4, 16 },
		{ "InlineAlignment", 13, 20 },
		{ "EulerOrder", 6, 33 },
		{ "Key", 193, 39 },
		{ "KeyModifierMask", 9, 232 },
		{ "KeyLocation", 3, 241 },
		{ "MouseButton", 10, 244 },
		{ "MouseButtonMask", 5, 254 },
		{ "JoyButton", 24, 259 },
		{ "JoyAxis", 9, 283 },
		{ "MIDIMessage", 19, 292 },
		{ "Error", 49, 311 },
		{ "PropertyHint", 45, 360 },
		{ "PropertyUsageFlags", 32, 405 },
		{ "MethodFlags", 9, 437 },
		{ "Variant.Type", 40, 446 },
		{ "Variant.Operator", 26, 486 },
	};
	int total = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(CoreConstants::is_global_enum(StringName(c.name)));
		const HashMap<StringName, int64_t> values = enum_values(c.name);
		ASSERT_EQ((int)values.size(), c.count);
		// The enumeration's members come in registration order, and that order is the index order.
		int index = c.first_index;
		for (const KeyValue<StringName, int64_t> &kv : values) {
			EXPECT_EQ(utf8(kv.key), CoreConstants::get_global_constant_name(index));
			EXPECT_EQ(kv.value, CoreConstants::get_global_constant_value(index));
			EXPECT_EQ(utf8(CoreConstants::get_global_constant_enum(index)), c.name);
			index++;
		}
		total += c.count;
	}
	EXPECT_EQ(total, CoreConstants::get_global_constant_count());
}

TEST_F(CoreConstantsTest, LookupsByName) {
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("OK")), 311);
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("TYPE_NIL")), 446);
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("TYPE_INT")), 448);
	EXPECT_EQ(utf8(CoreConstants::get_global_constant_enum(448)), "Variant.Type");
	EXPECT_EQ(value_of("KEY_UNKNOWN"), 0x7FFFFF);
	EXPECT_EQ(utf8(CoreConstants::get_global_constant_enum(CoreConstants::get_global_constant_index(StringName("KEY_MASK_SHIFT")))), "KeyModifierMask");
	EXPECT_EQ(utf8(CoreConstants::get_global_constant_enum(CoreConstants::get_global_constant_index(StringName("OP_IN")))), "Variant.Operator");

	// Enumeration names are not constants, constants are not enumerations, and names are case-sensitive.
	struct Case {
		const char *name;
		bool is_constant;
		bool is_enum;
	};
	const Case cases[] = {
		{ "SIDE_LEFT", true, false },
		{ "side_left", false, false },
		{ "Side", false, true },
		{ "Sides", false, false },
		{ "Variant.Type", false, true },
		{ "Variant::Type", false, false },
		{ "Type", false, false },
		{ "FAILED", true, false },
		{ "ERR_FAILED", false, false },
		{ "PROPERTY_HINT_NO_NODEPATH", false, false },
		{ "KEY_CMD_OR_CTRL", false, false },
		{ "", false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(CoreConstants::is_global_constant(StringName(c.name)), c.is_constant);
		EXPECT_EQ(CoreConstants::is_global_enum(StringName(c.name)), c.is_enum);
	}
	// Membership tests never insert.
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 512);
}

TEST_F(CoreConstantsTest, IndexOfUnknownNameIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("NOT_A_CONSTANT")), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_global_constant_index");
	EXPECT_EQ(capture.last().file, "core/core_constants.cpp");
	EXPECT_EQ(capture.last().error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
	EXPECT_EQ(capture.last().message, "Trying to get index of non-existing constant.");
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("NOT_A_CONSTANT")));
}

TEST_F(CoreConstantsTest, EnumValuesKeepRegistrationOrder) {
	const HashMap<StringName, int64_t> orientation = enum_values("Orientation");
	ASSERT_EQ(orientation.size(), 2u);
	auto it = orientation.begin();
	EXPECT_EQ(utf8(it->key), "VERTICAL");
	EXPECT_EQ(it->value, 1);
	++it;
	EXPECT_EQ(utf8(it->key), "HORIZONTAL");
	EXPECT_EQ(it->value, 0);
}

TEST_F(CoreConstantsTest, EnumValuesAddToAFilledMapWithoutClearingIt) {
	HashMap<StringName, int64_t> values;
	values[StringName("UNRELATED")] = 5;
	values[StringName("SIDE_TOP")] = 9;
	CoreConstants::get_enum_values(StringName("Side"), &values);

	const char *expected_order[] = { "UNRELATED", "SIDE_TOP", "SIDE_LEFT", "SIDE_RIGHT", "SIDE_BOTTOM" };
	const int64_t expected_values[] = { 5, 1, 0, 2, 3 };
	ASSERT_EQ(values.size(), 5u);
	int i = 0;
	for (const KeyValue<StringName, int64_t> &kv : values) {
		EXPECT_EQ(utf8(kv.key), expected_order[i]);
		EXPECT_EQ(kv.value, expected_values[i]);
		i++;
	}
}

TEST_F(CoreConstantsTest, EnumValuesErrors) {
	struct Case {
		const char *enum_name;
		bool null_map;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "Side", true, "Parameter \"p_values\" is null.", "Trying to get enum values with null map." },
		{ "Sides", false, "Condition \"!_global_enums.has(p_enum)\" is true.", "Trying to get values of non-existing enum." },
		{ "SIDE_LEFT", false, "Condition \"!_global_enums.has(p_enum)\" is true.", "Trying to get values of non-existing enum." },
		{ "Variant::Type", false, "Condition \"!_global_enums.has(p_enum)\" is true.", "Trying to get values of non-existing enum." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.enum_name);
		HashMap<StringName, int64_t> values;
		values[StringName("KEEP")] = 7;
		ErrorCapture capture;
		CoreConstants::get_enum_values(StringName(c.enum_name), c.null_map ? nullptr : &values);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "get_enum_values");
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		ASSERT_EQ(values.size(), 1u);
		EXPECT_EQ(values[StringName("KEEP")], 7);
	}
}

TEST_F(CoreConstantsTest, UnregisterEmptiesEverything) {
	CoreConstants::unregister_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant(StringName("SIDE_LEFT")));
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName("Side")));
	{
		ErrorCapture capture;
		EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("SIDE_LEFT")), -1);
		HashMap<StringName, int64_t> values;
		CoreConstants::get_enum_values(StringName("Side"), &values);
		EXPECT_TRUE(values.is_empty());
		EXPECT_EQ(capture.count(), 2u);
	}

	// A second fill after emptying gives the same indices again.
	CoreConstants::register_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 512);
	EXPECT_EQ(CoreConstants::get_global_constant_index(StringName("OP_MAX")), 511);
	EXPECT_EQ(enum_values("Side").size(), 4u);
}

// The registered enumeration names are the class names of the types' descriptions, so a
// bound argument of that type finds its enumeration here.
TEST_F(CoreConstantsTest, EnumNamesMatchTypeDescriptions) {
	const PropertyInfo infos[] = {
		GetTypeInfo<EulerOrder>::type_property_info(),
		GetTypeInfo<ClockDirection>::type_property_info(),
		GetTypeInfo<PropertyHint>::type_property_info(),
		GetTypeInfo<MIDIMessage>::type_property_info(),
		GetTypeInfo<KeyLocation>::type_property_info(),
		GetTypeInfo<MouseButton>::type_property_info(),
		GetTypeInfo<Orientation>::type_property_info(),
		MethodBindTypeInfo<Error>::info(),
	};
	for (const PropertyInfo &info : infos) {
		SCOPED_TRACE(utf8(info.class_name));
		EXPECT_TRUE(CoreConstants::is_global_enum(info.class_name));
		EXPECT_EQ(info.usage, (uint32_t)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
	}
	EXPECT_EQ(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, 0x10006);
	EXPECT_EQ(GetTypeInfo<MouseButton>::type_property_info().class_name, StringName("MouseButton"));

	// Pointers to native structures carry the structure's name.
	const PropertyInfo frame = GetTypeInfo<AudioFrame *>::type_property_info();
	EXPECT_EQ(frame.type, Variant::INT);
	EXPECT_EQ(frame.hint, PROPERTY_HINT_INT_IS_POINTER);
	EXPECT_EQ(utf8(frame.hint_string), "AudioFrame");
	EXPECT_EQ(frame.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD, 0x206);
}

TEST_F(CoreConstantsTest, FlagSetsAreBitsAndMasks) {
	// Usage flags: after NONE, one bit each from bit 1 to bit 29, then two combinations.
	const HashMap<StringName, int64_t> usage = enum_values("PropertyUsageFlags");
	int i = 0;
	for (const KeyValue<StringName, int64_t> &kv : usage) {
		SCOPED_TRACE(utf8(kv.key));
		if (i == 0) {
			EXPECT_EQ(kv.value, 0);
		} else if (i <= 29) {
			EXPECT_EQ(kv.value, int64_t(1) << i);
		}
		i++;
	}
	EXPECT_EQ(value_of("PROPERTY_USAGE_DEFAULT"), value_of("PROPERTY_USAGE_STORAGE") | value_of("PROPERTY_USAGE_EDITOR"));
	EXPECT_EQ(value_of("PROPERTY_USAGE_NO_EDITOR"), value_of("PROPERTY_USAGE_STORAGE"));
	EXPECT_NE(CoreConstants::get_global_constant_index(StringName("PROPERTY_USAGE_NO_EDITOR")), CoreConstants::get_global_constant_index(StringName("PROPERTY_USAGE_STORAGE")));

	// Method flags: bits 0 to 7, then the default alias.
	const HashMap<StringName, int64_t> method = enum_values("MethodFlags");
	i = 0;
	for (const KeyValue<StringName, int64_t> &kv : method) {
		EXPECT_EQ(kv.value, i < 8 ? int64_t(1) << i : int64_t(1)) << utf8(kv.key);
		i++;
	}

	// Key modifiers: the code and modifier masks cover the code and the seven flags.
	int64_t modifiers = 0;
	for (const char *name : { "KEY_MASK_CMD_OR_CTRL", "KEY_MASK_SHIFT", "KEY_MASK_ALT", "KEY_MASK_META", "KEY_MASK_CTRL", "KEY_MASK_KPAD", "KEY_MASK_GROUP_SWITCH" }) {
		const int64_t bit = value_of(name);
		EXPECT_EQ(bit & (bit - 1), 0) << name;
		EXPECT_EQ(modifiers & bit, 0) << name;
		modifiers |= bit;
	}
	EXPECT_EQ(modifiers, value_of("KEY_MODIFIER_MASK"));
	EXPECT_EQ(value_of("KEY_CODE_MASK") & value_of("KEY_MODIFIER_MASK"), 0);
	EXPECT_EQ((int64_t)((KEY_SHIFT | KEY_MASK_SHIFT) & KEY_CODE_MASK), (int64_t)KEY_SHIFT);
	EXPECT_EQ((int64_t)((KEY_SHIFT | KEY_MASK_SHIFT) & KEY_MODIFIER_MASK), (int64_t)KEY_MASK_SHIFT);

	// Mouse masks: 1 << (button - 1).
	const struct {
		const char *mask;
		const char *button;
	} mouse[] = {
		{ "MOUSE_BUTTON_MASK_LEFT", "MOUSE_BUTTON_LEFT" },
		{ "MOUSE_BUTTON_MASK_RIGHT", "MOUSE_BUTTON_RIGHT" },
		{ "MOUSE_BUTTON_MASK_MIDDLE", "MOUSE_BUTTON_MIDDLE" },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON1", "MOUSE_BUTTON_XBUTTON1" },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON2", "MOUSE_BUTTON_XBUTTON2" },
	};
	for (const auto &m : mouse) {
		EXPECT_EQ(value_of(m.mask), int64_t(1) << (value_of(m.button) - 1)) << m.mask;
	}
}

TEST_F(CoreConstantsTest, KeyCodesFitTheCodeMaskAndSpecialKeysCarryTheSpecialBit) {
	const HashMap<StringName, int64_t> keys = enum_values("Key");
	ASSERT_EQ(keys.size(), 193u);
	const int64_t unknown_index = CoreConstants::get_global_constant_index(StringName("KEY_UNKNOWN"));
	for (const KeyValue<StringName, int64_t> &kv : keys) {
		SCOPED_TRACE(utf8(kv.key));
		EXPECT_EQ(kv.value & value_of("KEY_CODE_MASK"), kv.value);
		const int index = CoreConstants::get_global_constant_index(kv.key);
		// KEY_NONE, then the special keys up to KEY_UNKNOWN, then the character keys.
		const bool special = index > 39 && index <= unknown_index;
		EXPECT_EQ((kv.value & KEY_SPECIAL) != 0, special);
	}
	EXPECT_EQ(value_of("KEY_UNKNOWN"), value_of("KEY_CODE_MASK"));
}

TEST_F(CoreConstantsTest, PropertyHintsCoverEveryValueButOne) {
	const HashMap<StringName, int64_t> hints = enum_values("PropertyHint");
	int seen[46] = {};
	for (const KeyValue<StringName, int64_t> &kv : hints) {
		ASSERT_GE(kv.value, 0);
		ASSERT_LE(kv.value, 45);
		seen[kv.value]++;
	}
	for (int v = 0; v <= 45; v++) {
		EXPECT_EQ(seen[v], v == 41 ? 0 : 1) << v;
	}
	// PROPERTY_HINT_NO_NODEPATH exists in the class registry but is not published.
	EXPECT_EQ((int)PROPERTY_HINT_NO_NODEPATH, 41);
}

TEST_F(CoreConstantsTest, InlineAlignmentIsAnObjectPartPlusATextPart) {
	const HashMap<StringName, int64_t> values = enum_values("InlineAlignment");
	ASSERT_EQ(values.size(), 13u);
	const int64_t image_mask = value_of("INLINE_ALIGNMENT_IMAGE_MASK");
	const int64_t text_mask = value_of("INLINE_ALIGNMENT_TEXT_MASK");
	int zeros = 0;
	for (const KeyValue<StringName, int64_t> &kv : values) {
		if (kv.value == 0) {
			zeros++;
		}
		if (kv.key == StringName("INLINE_ALIGNMENT_IMAGE_MASK") || kv.key == StringName("INLINE_ALIGNMENT_TEXT_MASK")) {
			continue;
		}
		EXPECT_EQ((kv.value & image_mask) + (kv.value & text_mask), kv.value) << utf8(kv.key);
	}
	EXPECT_EQ(zeros, 3);
	EXPECT_EQ((int)INLINE_ALIGNMENT_CENTER, INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER);
	EXPECT_EQ((int)INLINE_ALIGNMENT_BOTTOM, INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM);
}

TEST_F(CoreConstantsTest, NegativeValuesKeepTheirSign) {
	EXPECT_EQ(value_of("JOY_BUTTON_INVALID"), -1);
	EXPECT_EQ(value_of("JOY_AXIS_INVALID"), -1);
	const HashMap<StringName, int64_t> buttons = enum_values("JoyButton");
	ASSERT_EQ(buttons.size(), 24u);
	EXPECT_EQ(utf8(buttons.begin()->key), "JOY_BUTTON_INVALID");
	EXPECT_EQ(buttons.begin()->value, -1);
}

// Every row of the key-name table names a published key code, and the table's rules for
// characters agree with the published codes.
TEST_F(CoreConstantsTest, KeyNameTableUsesPublishedKeyCodes) {
	const HashMap<StringName, int64_t> keys = enum_values("Key");
	HashMap<int64_t, int> published;
	for (const KeyValue<StringName, int64_t> &kv : keys) {
		published[kv.value]++;
	}
	ASSERT_EQ(key_name_count(), 192);
	for (int i = 0; i < key_name_count(); i++) {
		EXPECT_TRUE(published.has((int64_t)key_code_at(i))) << key_name_at(i);
	}
	// The names of published codes come from the first matching row.
	struct Case {
		const char *constant;
		const char *name;
	};
	const Case cases[] = {
		{ "KEY_META", "Windows" },
		{ "KEY_CTRL", "Ctrl" },
		{ "KEY_KP_ENTER", "Kp Enter" },
		{ "KEY_KEYBOARD", "On-screen keyboard" },
		{ "KEY_A", "A" },
		{ "KEY_SECTION", "Section" },
		{ "KEY_NONE", "" },
		{ "KEY_SPECIAL", "" },
	};
	for (const Case &c : cases) {
		EXPECT_STREQ(key_name_of((Key)value_of(c.constant)), c.name) << c.constant;
	}
	EXPECT_STREQ(key_name_of((Key)0x61), "");
}

TEST(KeyCharacterFixes, HasCharacter) {
	struct Case {
		uint32_t code;
		bool has_character;
	};
	const Case cases[] = {
		{ 0x41, true },
		{ 0x400000, true }, // KEY_SPECIAL itself
		{ 0x400001, false }, // KEY_ESCAPE
		{ 0x40003E, false }, // KEY_F35
		{ 0x40003F, true }, // unnamed
		{ 0x400042, false }, // KEY_MENU
		{ 0x400044, true }, // unnamed, between KEY_HYPER and KEY_HELP
		{ 0x400070, false }, // KEY_GLOBE
		{ 0x400073, false }, // KEY_JIS_KANA
		{ 0x400074, true }, // unnamed
		{ 0x400086, true }, // KEY_KP_0
		{ 0x7FFFFF, true }, // KEY_UNKNOWN
	};
	for (const Case &c : cases) {
		EXPECT_EQ(key_has_character((Key)c.code), c.has_character) << std::hex << c.code;
	}
}

TEST(KeyCharacterFixes, CharacterToKeyAndLabel) {
	struct Case {
		char32_t character;
		uint32_t filtered;
		uint32_t keycode; // with KEY_F1 given
		uint32_t label; // with KEY_F1 given
	};
	const Case cases[] = {
		{ U'a', U'a', 0x41, U'A' },
		{ U'A', U'A', 0x41, U'A' },
		{ U' ', U' ', 0x20, U' ' },
		{ U'~', U'~', 0x7E, U'~' },
		{ 0x1B, 0, KEY_F1, KEY_F1 },
		{ 0x0D, 0, KEY_F1, KEY_F1 },
		{ 0x7F, 0, KEY_F1, KEY_F1 },
		{ U'é', U'é', KEY_F1, U'É' },
		{ U'ß', U'ß', KEY_F1, U'ß' },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE((uint32_t)c.character);
		EXPECT_EQ((uint32_t)clean_unicode(c.character), c.filtered);
		EXPECT_EQ((uint32_t)keycode_from_char(c.character, KEY_F1), c.keycode);
		EXPECT_EQ((uint32_t)key_label_from_char(c.character, KEY_F1), c.label);
	}
}

} // namespace
