#pragma once

// Which of two like keys (left or right Shift, Ctrl, ...) a key event came from.
enum KeyLocation {
	KEY_LOCATION_UNSPECIFIED,
	KEY_LOCATION_LEFT,
	KEY_LOCATION_RIGHT
};
