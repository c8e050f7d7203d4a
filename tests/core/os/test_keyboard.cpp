#include "core/os/keyboard.h"
#include "test_error_capture.h"
#include "test_os_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string utf8(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

TEST(KeyNames, TableHasEveryNameInOrder) {
	ASSERT_EQ(key_name_count(), 192);
	struct Entry {
		int index;
		uint32_t code;
		const char *name;
	};
	const Entry entries[] = {
		{ 0, 0x400001, "Escape" },
		{ 5, 0x400006, "Kp Enter" },
		{ 19, 0x400014, "PageDown" },
		{ 20, 0x400015, "Shift" },
		{ 21, 0x400016, "Ctrl" },
		{ 22, 0x400017, "Windows" },
		{ 23, 0x400016, "Ctrl" },
		{ 24, 0x400018, "Alt" },
		{ 27, 0x40001B, "ScrollLock" },
		{ 28, 0x40001C, "F1" },
		{ 62, 0x40003E, "F35" },
		{ 63, 0x400081, "Kp Multiply" },
		{ 68, 0x400086, "Kp 0" },
		{ 77, 0x40008F, "Kp 9" },
		{ 78, 0x400042, "Menu" },
		{ 117, 0x400071, "On-screen keyboard" },
		{ 120, 0x7FFFFF, "Unknown" },
		{ 121, 0x20, "Space" },
		{ 137, 0x30, "0" },
		{ 154, 0x41, "A" },
		{ 180, 0x5B, "BracketLeft" },
		{ 190, 0xA5, "Yen" },
		{ 191, 0xA7, "Section" },
	};
	for (const Entry &e : entries) {
		SCOPED_TRACE(e.name);
		EXPECT_EQ((uint32_t)key_code_at(e.index), e.code);
		EXPECT_STREQ(key_name_at(e.index), e.name);
	}

	// Every entry's name is found again by looking its key up, except the second "Ctrl".
	for (int i = 0; i < key_name_count(); i++) {
		EXPECT_STREQ(key_name_of(key_code_at(i)), key_name_at(i)) << i;
	}
}

TEST(KeyNames, IndexOutOfRangeIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(key_code_at(192), KEY_NONE);
	EXPECT_STREQ(key_name_at(-1), "");
	EXPECT_EQ(capture.count(), 2u);
}

TEST(KeyNames, NameOfKey) {
	EXPECT_STREQ(key_name_of(KEY_CTRL), "Ctrl");
	EXPECT_STREQ(key_name_of(KEY_META), "Windows");
	EXPECT_STREQ(key_name_of(KEY_KEYBOARD), "On-screen keyboard");
	EXPECT_STREQ(key_name_of(KEY_UNKNOWN), "Unknown");
	EXPECT_STREQ(key_name_of(KEY_NONE), "");
	EXPECT_STREQ(key_name_of((Key)0x400044), "");
	// Lower-case letters have no entry: keys use the upper-case code.
	EXPECT_STREQ(key_name_of((Key)'a'), "");
	// Modifier bits are part of the lookup value.
	EXPECT_STREQ(key_name_of(KEY_A | KEY_MASK_SHIFT), "");
}

TEST(KeyNames, CodeToString) {
	struct Case {
		Key code;
		const char *text;
	};
	const Case cases[] = {
		{ KEY_MASK_CTRL | KEY_MASK_SHIFT | KEY_A, "Shift+Ctrl+A" },
		{ KEY_MASK_CMD_OR_CTRL | KEY_S, "Ctrl+S" },
		{ (Key)KEY_MASK_SHIFT, "Shift+" },
		{ (Key)(KEY_MASK_SHIFT | KEY_MASK_ALT | KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | KEY_MASK_META), "Shift+Alt+Ctrl+Ctrl+Windows+" },
		{ KEY_MASK_META | KEY_MASK_ALT | KEY_TAB, "Alt+Windows+Tab" },
		{ KEY_ESCAPE, "Escape" },
		{ KEY_KP_ENTER, "Kp Enter" },
		{ KEY_F35, "F35" },
		{ KEY_SPACE, "Space" },
		{ KEY_UNKNOWN, "Unknown" },
		{ KEY_NONE, "" },
		// Keypad and group-switch flags have no name of their own.
		{ KEY_MASK_KPAD | KEY_KP_5, "Kp 5" },
		{ KEY_MASK_GROUP_SWITCH | KEY_Q, "Q" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(utf8(keycode_get_string(c.code)), c.text);
	}
}

TEST(KeyNames, CommandKeyFollowsTheOSFeatures) {
	// Without an OS, and on an OS without the feature tags, command-or-control is Ctrl.
	EXPECT_EQ(utf8(keycode_get_string(KEY_MASK_CMD_OR_CTRL | KEY_C)), "Ctrl+C");

	struct FeatureCase {
		const char *feature;
		const char *text;
	};
	const FeatureCase cases[] = { { "macos", "Windows+C" }, { "web_macos", "Windows+C" }, { "web_ios", "Windows+C" }, { "linux_bsd", "Ctrl+C" }, { nullptr, "Ctrl+C" } };
	for (const FeatureCase &c : cases) {
		SCOPED_TRACE(c.feature ? c.feature : "none");
		static const char *current = nullptr;
		current = c.feature;
		TestOS os;
		os.set_server_feature_test([](const String &p_feature) { return current && p_feature == current; });
		EXPECT_EQ(utf8(keycode_get_string(KEY_MASK_CMD_OR_CTRL | KEY_C)), c.text);
		// The plain ctrl and meta flags never change their names.
		EXPECT_EQ(utf8(keycode_get_string(KEY_MASK_CTRL | KEY_MASK_META | KEY_C)), "Ctrl+Windows+C");
	}
}

TEST(KeyNames, CodeWithoutEntryBecomesItsCharacter) {
	const String cyrillic = keycode_get_string((Key)0x416);
	ASSERT_EQ(cyrillic.length(), 1);
	EXPECT_EQ(cyrillic[0], (char32_t)0x416);

	const String lower = keycode_get_string(KEY_MASK_ALT | (Key)'z');
	EXPECT_EQ(utf8(lower), "Alt+z");

	const String euro = keycode_get_string((Key)0x20AC);
	EXPECT_EQ(utf8(euro), "\xE2\x82\xAC");

	// A special code without an entry is no character: the text gets U+FFFD (the text
	// decoder prints why).
	const String special = keycode_get_string(KEY_MASK_SHIFT | (Key)0x400044);
	ASSERT_EQ(special.length(), 7);
	EXPECT_EQ(utf8(special.substr(0, 6)), "Shift+");
	EXPECT_EQ(special[6], (char32_t)0xFFFD);
}

TEST(KeyNames, StringToCode) {
	struct Case {
		const char *text;
		uint32_t code;
	};
	const Case cases[] = {
		{ "ctrl+shift+a", KEY_MASK_CTRL | KEY_MASK_SHIFT | 0x41 },
		{ "Shift+Ctrl+A", KEY_MASK_CTRL | KEY_MASK_SHIFT | 0x41 },
		{ "Windows+Tab", KEY_MASK_META | 0x400002 },
		{ "Alt+F4", KEY_MASK_ALT | 0x40001F },
		{ "Hyperdrive", 0 },
		{ "Banana+Q", 0x51 },
		{ "kp enter", 0x400006 },
		{ "ON-SCREEN KEYBOARD", 0x400071 },
		{ "Unknown", 0x7FFFFF },
		{ "", 0 },
		{ "+", 0 },
		{ "Ctrl+", KEY_MASK_CTRL },
		{ "Shift+Plus", KEY_MASK_SHIFT | 0x2B },
		{ "Ctrl++", KEY_MASK_CTRL },
		{ "Ctrl+Ctrl+X", KEY_MASK_CTRL | 0x58 },
		// A modifier named as the key is the modifier key itself.
		{ "Shift", 0x400015 },
		{ "Ctrl+Shift", KEY_MASK_CTRL | 0x400015 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ((uint32_t)key_code_of(c.text), c.code);
	}
}

TEST(KeyNames, StringRoundTrip) {
	// Every named key survives a trip through its text with each plain modifier.
	const Key modifiers[] = { KEY_NONE, (Key)KEY_MASK_SHIFT, (Key)KEY_MASK_ALT, (Key)KEY_MASK_CTRL, (Key)KEY_MASK_META, (Key)(KEY_MASK_SHIFT | KEY_MASK_CTRL | KEY_MASK_ALT | KEY_MASK_META) };
	for (int i = 0; i < key_name_count(); i++) {
		for (Key mod : modifiers) {
			const Key code = key_code_at(i) | mod;
			EXPECT_EQ((uint32_t)key_code_of(keycode_get_string(code)), (uint32_t)code) << key_name_at(i);
		}
	}
}

TEST(KeyNames, KeysWithCharacters) {
	struct Case {
		uint32_t key;
		bool has_character;
	};
	const Case cases[] = {
		{ 0x400001, false }, // Escape
		{ 0x400016, false }, // Ctrl
		{ 0x40003E, false }, // F35
		{ 0x40003F, true }, // no entry
		{ 0x400041, true }, // no entry
		{ 0x400042, false }, // Menu
		{ 0x400044, true }, // gap between named keys
		{ 0x40004F, true }, // gap
		{ 0x400070, false }, // Globe
		{ 0x400073, false }, // JIS Kana
		{ 0x400074, true },
		{ 0x400081, true }, // Kp Multiply
		{ 0x400086, true }, // Kp 0
		{ 0x7FFFFF, true }, // Unknown
		{ 0x41, true },
		{ 0x20, true },
		{ 0, true },
		{ 0x416, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(key_has_character((Key)c.key), c.has_character);
	}
}

TEST(KeyNames, CharacterHelpers) {
	EXPECT_EQ(clean_unicode(0), 0u);
	EXPECT_EQ(clean_unicode(31), 0u);
	EXPECT_EQ(clean_unicode(127), 0u);
	EXPECT_EQ(clean_unicode(32), 32u);
	EXPECT_EQ(clean_unicode(128), 128u);
	EXPECT_EQ(clean_unicode(0xE9), 0xE9u);

	EXPECT_EQ(keycode_from_char('a', KEY_F1), KEY_A);
	EXPECT_EQ(keycode_from_char('z', KEY_F1), KEY_Z);
	EXPECT_EQ(keycode_from_char('Q', KEY_F1), KEY_Q);
	EXPECT_EQ(keycode_from_char(' ', KEY_F1), KEY_SPACE);
	EXPECT_EQ(keycode_from_char('~', KEY_F1), KEY_ASCIITILDE);
	EXPECT_EQ(keycode_from_char(127, KEY_F1), KEY_F1);
	EXPECT_EQ(keycode_from_char(31, KEY_F1), KEY_F1);
	EXPECT_EQ(keycode_from_char(0xE9, KEY_F1), KEY_F1);

	EXPECT_EQ(key_label_from_char('a', KEY_F1), KEY_A);
	EXPECT_EQ((uint32_t)key_label_from_char(0xE9, KEY_F1), 0xC9u); // é to É
	EXPECT_EQ((uint32_t)key_label_from_char(0x436, KEY_F1), 0x416u); // ж to Ж
	EXPECT_EQ((uint32_t)key_label_from_char(0x20AC, KEY_F1), 0x20ACu);
	EXPECT_EQ(key_label_from_char(10, KEY_ENTER), KEY_ENTER);
	EXPECT_EQ(key_label_from_char(127, KEY_DELETE), KEY_DELETE);
	// Not a character at all: must not spill into the modifier bits.
	EXPECT_EQ(key_label_from_char(0x7FFFFFFF, KEY_UNKNOWN), KEY_UNKNOWN);
}

} // namespace
