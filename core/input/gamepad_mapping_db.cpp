#include "core/input/input.h"

// The built-in gamepad mappings, one device model per row in the game-controller mapping
// format, kept in the order of their device names, ignoring case; the last row is the
// generic mapping of the XInput gamepad interface. The rows are generated at build time
// (scripts/gen_gamepad_mappings.py).
static const char *const _builtin_joypad_mappings[] = {
#include "core/input/gamepad_mappings.gen.inc"
	nullptr
};

const char *const *Input::get_builtin_joypad_mappings() {
	return _builtin_joypad_mappings;
}
