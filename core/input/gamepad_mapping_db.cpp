#include "core/input/input.h"

// The built-in gamepad mappings, one device model per row in the game-controller mapping
// format; the last row is the generic mapping of the system's gamepad interface. Rows are
// kept in the order of their device names, ignoring case.
static const char *const _builtin_joypad_mappings[] = {
	"xinput,XInput Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b8,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b9,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Windows,",
	"__XINPUT_DEVICE__,XInput Gamepad,a:b12,b:b13,x:b14,y:b15,start:b4,guide:b10,back:b5,leftstick:b6,rightstick:b7,leftshoulder:b8,rightshoulder:b9,dpup:b0,dpdown:b1,dpleft:b2,dpright:b3,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,platform:Windows,",
	nullptr
};

const char *const *Input::get_builtin_joypad_mappings() {
	return _builtin_joypad_mappings;
}
